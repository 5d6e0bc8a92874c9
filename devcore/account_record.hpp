#pragma once

#include <string>

#include "dev_state.hpp"

// The simulated service's accounts in the "accounts" section, keyed by e-mail address, and the
// signed-in one in "session". Signing in or out moves `logged_in` and `auth_revision` of the
// status; a sign-in starts the check whether this computer is bound to the account.
namespace devcore {

inline constexpr int kDefaultDeviceLimit = 2;
inline constexpr int kDefaultRebindMax = 3;

// The account signed in now, or null.
Json* signed_in_account(Json& document);
const Json* signed_in_account(const Json& document);

void begin_session(Json& document, const std::string& email);
// Logging out keeps this computer's registration; deleting the account does not.
void end_session(Json& document, bool account_deleted);

// The account as GET /v1/account shows it.
Json account_view(const Json& account);

// The account's computers: "devices", an array of {id, name, created_at, last_seen_at}.
Json& account_devices(Json& account);

}  // namespace devcore
