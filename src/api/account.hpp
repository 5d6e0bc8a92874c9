#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "api/decode.hpp"
#include "api/error.hpp"
#include "api/json.hpp"

// The user's account and signing in. Whether the user is signed in is read from the status
// (`logged_in`, `auth_revision`), never from these replies. Nothing sent here reaches a log.
namespace api {

struct Account {
  std::string id;
  std::string email;
  std::string status;  // the service's own text, passed on
  std::int64_t device_limit = 0;
  std::int64_t devices_count = 0;
  std::optional<std::int64_t> device_rebind_max;   // computer changes allowed in 30 days
  std::optional<std::int64_t> device_rebind_used;  // of those, used in the current 30 days

  static constexpr std::string_view kName = "Account";
  static constexpr auto fields() {
    return std::tuple{field("id", &Account::id),
                      field("email", &Account::email),
                      field("status", &Account::status),
                      field("device_limit", &Account::device_limit),
                      field("devices_count", &Account::devices_count),
                      field("device_rebind_max", &Account::device_rebind_max),
                      field("device_rebind_used", &Account::device_rebind_used)};
  }
  bool operator==(const Account&) const = default;
};

// GET /v1/account.
std::expected<Account, ApiError> get_account();

// The operations below send the caller's texts unchanged; their replies are not read.

// POST /v1/auth/login {"email", "password"}.
std::expected<Json, ApiError> login(std::string_view email, std::string_view password);

// POST /v1/auth/register {"email", "password"[, "invite_code"]}: the code only when non-empty.
std::expected<Json, ApiError> register_account(std::string_view email, std::string_view password,
                                               std::optional<std::string_view> invite_code);

// POST /v1/auth/verify {"email", "code"}: the code the service mailed.
std::expected<Json, ApiError> verify_email(std::string_view email, std::string_view code);

// POST /v1/auth/forgot {"email"}.
std::expected<Json, ApiError> forgot_password(std::string_view email);

// POST /v1/auth/reset {"email", "code", "new_password"}.
std::expected<Json, ApiError> reset_password(std::string_view email, std::string_view code,
                                             std::string_view new_password);

// POST /v1/auth/change-password {"old_password", "new_password"}.
std::expected<Json, ApiError> change_password(std::string_view old_password,
                                              std::string_view new_password);

// POST /v1/account/delete {"password"}.
std::expected<Json, ApiError> delete_account(std::string_view password);

// POST /v1/auth/logout.
std::expected<Json, ApiError> logout();

}  // namespace api
