/*
 * Maps each account operation to one HTTP request with the default read timeout. `get_account` has
 * its reply decoded into an `Account`, while the other operations go through `post` and hand back
 * plain Json. Errors from the request layer are returned to the caller unchanged.
 */
#include "api/account.hpp"

#include "api/request.hpp"

namespace api {
namespace {

// `body` is optional because `logout` sends none; the other callers pass a Json object.
std::expected<Json, ApiError> post(std::string_view path, const std::optional<Json>& body) {
  return request_json("POST", path, body, kDefaultReadTimeoutSecs);
}

}  // namespace

std::expected<Account, ApiError> get_account() {
  return request_record<Account>("GET", "/v1/account", std::nullopt, kDefaultReadTimeoutSecs);
}

std::expected<Json, ApiError> login(std::string_view email, std::string_view password) {
  return post("/v1/auth/login", Json{{"email", email}, {"password", password}});
}

std::expected<Json, ApiError> register_account(std::string_view email, std::string_view password,
                                               std::optional<std::string_view> invite_code) {
  // Built as a variable because the invite code is conditional: both an absent code and an empty
  // one leave the key out, so the service is not sent an empty string.
  Json body{{"email", email}, {"password", password}};
  if (invite_code && !invite_code->empty()) body["invite_code"] = *invite_code;
  return post("/v1/auth/register", body);
}

std::expected<Json, ApiError> verify_email(std::string_view email, std::string_view code) {
  return post("/v1/auth/verify", Json{{"email", email}, {"code", code}});
}

std::expected<Json, ApiError> forgot_password(std::string_view email) {
  return post("/v1/auth/forgot", Json{{"email", email}});
}

std::expected<Json, ApiError> reset_password(std::string_view email, std::string_view code,
                                             std::string_view new_password) {
  return post("/v1/auth/reset",
              Json{{"email", email}, {"code", code}, {"new_password", new_password}});
}

std::expected<Json, ApiError> change_password(std::string_view old_password,
                                              std::string_view new_password) {
  return post("/v1/auth/change-password",
              Json{{"old_password", old_password}, {"new_password", new_password}});
}

std::expected<Json, ApiError> delete_account(std::string_view password) {
  return post("/v1/account/delete", Json{{"password", password}});
}

std::expected<Json, ApiError> logout() { return post("/v1/auth/logout", std::nullopt); }

}  // namespace api
