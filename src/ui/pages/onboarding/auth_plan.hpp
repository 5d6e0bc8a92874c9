#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "api/error.hpp"
#include "api/json.hpp"

// What a submission of the sign-in step does, decided from the mode and the typed texts alone.
namespace halvane::ui::pages {

enum class AuthMode : std::uint8_t { Login = 0, Register = 1, Verify = 2, Forgot = 3, Reset = 4 };

// The inputs' texts as typed.
struct AuthInputs {
  std::string email;
  std::string password;
  std::string code;
  std::string new_password;
  std::string confirm;
  std::string invite;
};

// One request of the local API; e-mail and codes trimmed, passwords as typed.
struct AuthRequest {
  AuthMode kind = AuthMode::Login;
  std::string email;
  std::string password;
  std::string code;
  std::string new_password;
  // Only under the invitation policy.
  std::optional<std::string> invite_code;
  bool operator==(const AuthRequest&) const = default;
};

// A required field is empty, or sign-up is closed: nothing happens, not even a message.
struct AuthIgnore {
  bool operator==(const AuthIgnore&) const = default;
};
// Refused before sending, with this text.
struct AuthLocalError {
  std::string text;
  bool operator==(const AuthLocalError&) const = default;
};
using AuthPlan = std::variant<AuthIgnore, AuthLocalError, AuthRequest>;

// `registration_mode` is the service's sign-up policy ("closed", "allowlist", "invite", or
// anything else for open sign-up).
AuthPlan submit_plan(AuthMode mode, const AuthInputs& inputs, std::string_view registration_mode);

// The request's call; its reply is not read.
std::expected<api::Json, api::ApiError> send_auth(const AuthRequest& request);

std::string_view auth_title(AuthMode mode, bool registered);
std::string_view submit_label(AuthMode mode);

}  // namespace halvane::ui::pages
