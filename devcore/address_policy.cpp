/*
 * Checks client addresses against a list of IP networks and keeps a log of simulated requests
 * inside the device's JSON. `parse_network` reads list entries both when they are validated and
 * when they are matched, so the two agree on what an entry is. `record_access` appends an entry
 * whether or not it refuses, and `access_page` walks that log from its end, relying on entries
 * being stored oldest first.
 */
#include "address_policy.hpp"

#include <arpa/inet.h>

#include <array>
#include <charconv>
#include <map>

#include "account_secrets.hpp"

namespace devcore {
namespace {

constexpr int kRetentionDays = 30;

struct Network {
  int family = 0;
  std::array<unsigned char, 16> bytes{};
  int prefix = 0;
};

std::optional<Network> parse_network(std::string_view entry) {
  const auto slash = entry.find('/');
  const std::string address(entry.substr(0, slash));
  Network network;
  if (::inet_pton(AF_INET, address.c_str(), network.bytes.data()) == 1) {
    network.family = AF_INET;
    network.prefix = 32;
  } else if (::inet_pton(AF_INET6, address.c_str(), network.bytes.data()) == 1) {
    network.family = AF_INET6;
    network.prefix = 128;
  } else {
    return std::nullopt;
  }
  if (slash == std::string_view::npos) return network;
  const auto digits = entry.substr(slash + 1);
  int prefix = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      prefix < 0 || prefix > network.prefix) {
    return std::nullopt;
  }
  network.prefix = prefix;
  return network;
}

bool contains(const Network& network, const Network& host) {
  if (network.family != host.family) return false;
  for (int bit = 0; bit < network.prefix; ++bit) {
    const unsigned char mask = 0x80 >> (bit % 8);
    if ((network.bytes[bit / 8] & mask) != (host.bytes[bit / 8] & mask)) return false;
  }
  return true;
}

}  // namespace

bool valid_allowlist_entry(std::string_view entry) { return parse_network(entry).has_value(); }

bool allowlisted(const Json& allowlist, std::string_view ip) {
  if (!allowlist.is_array() || allowlist.empty()) return true;
  const auto host = parse_network(ip);
  // With a list in force an unreadable address is refused; unreadable entries are skipped and let
  // nobody in.
  if (!host) return false;
  for (const auto& entry : allowlist) {
    if (!entry.is_string()) continue;
    const auto network = parse_network(entry.get<std::string>());
    if (network && contains(*network, *host)) return true;
  }
  return false;
}

Json record_access(Json& device, std::string_view ip, std::string_view tool,
                   std::string_view client) {
  const auto now = rfc3339_now();
  const auto expires = device.value("expires_at", Json());
  Json denied = nullptr;
  // The list is checked first, so an address outside it gets `ip_not_allowed` even after the
  // expiry. The times are compared as text, which orders them only when both have the same format
  // and zone.
  if (!allowlisted(device.value("ip_allowlist", Json::array()), ip)) {
    denied = "ip_not_allowed";
  } else if (expires.is_string() && expires.get<std::string>() <= now) {
    denied = "expired";
  }
  const long long id = device.value("next_access_id", 1LL);
  device["next_access_id"] = id + 1;
  // Taken after `next_access_id` is written: an ordered_json object keeps its members in a vector,
  // so adding one can invalidate earlier references.
  auto& log = device["access"];
  if (!log.is_array()) log = Json::array();
  log.push_back({{"id", id},
                 {"at", now},
                 {"ip", ip},
                 {"client", client},
                 {"http_method", "POST"},
                 {"rpc_method", "tools/call"},
                 {"tool", denied.is_null() ? Json(tool) : Json(nullptr)},
                 {"status", denied.is_null() ? 200 : 403},
                 {"denied", denied},
                 {"duration_ms", denied.is_null() ? 42 : 1}});
  return denied;
}

Json access_page(const Json& device, std::size_t limit, std::optional<long long> before) {
  const auto log = device.value("access", Json::array());
  Json items = Json::array();
  std::map<std::string, Json> known;
  long long denied = 0;
  for (auto entry = log.rbegin(); entry != log.rend(); ++entry) {
    const auto ip = entry->value("ip", "");
    auto& seen = known[ip];
    if (seen.is_null())
      seen = {{"ip", ip}, {"first_seen", ""}, {"last_seen", entry->at("at")}, {"hits", 0}};
    // Going from newest to oldest, this is overwritten until the oldest visit remains, while
    // `last_seen` keeps the first one met. Both cover the whole log, whatever the page.
    seen["first_seen"] = entry->at("at");
    seen["hits"] = seen["hits"].get<long long>() + 1;
    if (!entry->at("denied").is_null()) ++denied;
    const long long id = entry->value("id", 0LL);
    // One entry beyond the page is gathered to learn whether more follow. With limit 2 and ids 5
    // to 1 it takes 5, 4 and 3, drops 3 and gives 4 as `next_before`, so the next page starts at
    // 3.
    if ((!before || id < *before) && items.size() <= limit) items.push_back(*entry);
  }
  Json next = nullptr;
  if (items.size() > limit) {
    items.erase(items.end() - 1);
    next = items.back().at("id");
  }
  Json known_ips = Json::array();
  for (const auto& [ip, seen] : known) known_ips.push_back(seen);
  return {{"items", items},
          {"next_before", next},
          {"known_ips", known_ips},
          {"last_24h", {{"requests", log.size()}, {"denied", denied}}},
          {"retention_days", kRetentionDays}};
}

}  // namespace devcore
