#pragma once

#include <optional>
#include <string>

#include "dev_state.hpp"
#include "routes.hpp"

// Who may sign up. The public configuration names the policy ("closed", "invite", "allowlist",
// anything else open); the invitation codes and the listed addresses stay in the private
// "registration" section, {"invite_codes": [...], "allowlist": [...]}, never in a reply.
namespace devcore {

std::string registration_mode(const Json& document);

// The refusal of a sign-up under the policy; none when it may go ahead.
std::optional<Reply> registration_refusal(const Json& document, const std::string& email,
                                          const std::optional<std::string>& invite_code);

// An invitation is used up only once its address is confirmed.
void use_invite_code(Json& document, const std::string& code);

}  // namespace devcore
