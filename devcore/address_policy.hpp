#pragma once

#include <string>
#include <string_view>

#include "dev_state.hpp"

// This computer's address policy: an allow-list of IP addresses and CIDR networks and a lifetime
// in days, which the simulated requests of the access log are held to.
namespace devcore {

// An IPv4 or IPv6 address, or one with a /prefix that fits it.
bool valid_allowlist_entry(std::string_view entry);
// Whether the client address passes the list; an empty list lets every address pass.
bool allowlisted(const Json& allowlist, std::string_view ip);

// Records one simulated request through the MCP address: refused with "ip_not_allowed" outside
// the allow-list and with "expired" after the address's end. Gives the refusal, or null.
Json record_access(Json& device, std::string_view ip, std::string_view tool,
                   std::string_view client = "claude-code");

// One page of the log, newest first, entries older than `before` when given.
Json access_page(const Json& device, std::size_t limit, std::optional<long long> before);

}  // namespace devcore
