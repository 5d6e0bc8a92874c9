#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dev_state.hpp"
#include "mcp_client.hpp"

// The MCP services the core offers, in the "mcp" section: local commands with their variables
// and remote addresses with their header values, OAuth client and login. Values and secrets stay
// in the state file; what the local API shows carries names only.
//
// An OAuth login is completed on the core's own authorisation page on loopback: starting one
// makes a pending login with an unguessable request key, and approving or refusing that page
// settles it. An approved login holds an access token for the service's address.
namespace devcore {

// Ids that could not name a service in a path: empty, or only dots.
bool valid_service_id(std::string_view id);

Json& service_list(Json& document);
Json* find_service(Json& document, const std::string& id);
const Json* find_service(const Json& document, const std::string& id);

// A service as GET /v1/mcp/providers lists it.
Json service_view(const Json& service);
// The login of a remote service as the local API shows it; a pending login older than its
// lifetime reads as failed.
Json login_view(const Json& login);

// Starts a login of the remote service and gives the URL of its page under `page_base`.
std::string start_login(Json& service, const std::string& page_base);
// The service whose pending login has this request key.
Json* pending_login(Json& document, const std::string& key);
const Json* pending_login(const Json& document, const std::string& key);
void settle_login(Json& service, bool approved);
// An approved login whose access token has run out gets a new one through its refresh token.
void renew_if_expired(Json& service);

// Whether a bearer token is the access token of an approved, unexpired login.
bool access_token_valid(const Json& document, const std::string& token);

// The headers the core sends to the service's remote address, with its login's token.
HeaderValues remote_headers(const Json& service);

}  // namespace devcore
