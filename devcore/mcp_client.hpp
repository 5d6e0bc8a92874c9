#pragma once

#include <map>
#include <string>

#include "dev_state.hpp"

// The core speaking MCP to a service: a remote server over HTTP, a local command over its
// standard input and output. Each gives its answer as the JSON the local API replies with.
namespace devcore {

using HeaderValues = std::map<std::string, std::string>;

// What an address needs: {"ok", "kind" ("open", "oauth", "auth_required"), "message",
// "warning", "server_name"}.
Json probe_remote(const std::string& url, const HeaderValues& headers);

// The tools of a remote server: {"ok", "count", "tools", "error", "login_required"}.
// `oauth` says the service signs in with OAuth, so a refusal asks for its login.
Json remote_tools(const std::string& url, const HeaderValues& headers, bool oauth);

// The tools of a local command, started with its arguments, working folder and variables and
// ended once it has answered.
Json local_tools(const Json& provider);

}  // namespace devcore
