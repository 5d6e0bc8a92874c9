/*
 * Turns a submitted sign-in form into a decision, and a decision into an API call. submit_plan
 * works on its arguments alone and sends nothing, so it can refuse a form before there is a
 * request; send_auth then picks the call from the request's kind. The titles and button labels
 * follow the same modes.
 */
#include "ui/pages/onboarding/auth_plan.hpp"

#include "api/account.hpp"
#include "api/notifications.hpp"
#include "base/unicode.hpp"
#include "text/new_password.hpp"

namespace halvane::ui::pages {
namespace {

std::string trimmed(std::string_view text) { return std::string(text::trim_white_space(text)); }

}  // namespace

AuthPlan submit_plan(AuthMode mode, const AuthInputs& in, std::string_view registration_mode) {
  AuthRequest request{
      mode, trimmed(in.email), in.password, trimmed(in.code), in.new_password, std::nullopt};
  const bool invite = registration_mode == api::kRegistrationInvite;
  // Set for every mode under the invitation policy; send_auth passes it on for Register alone.
  if (invite) request.invite_code = trimmed(in.invite);
  switch (mode) {
    case AuthMode::Login:
      if (request.email.empty() || request.password.empty()) return AuthIgnore{};
      break;
    case AuthMode::Register:
      if (registration_mode == api::kRegistrationClosed) return AuthIgnore{};
      if (request.email.empty() || request.password.empty()) return AuthIgnore{};
      // The policy test has to come first: under other policies invite_code holds no value and
      // must not be dereferenced.
      if (invite && request.invite_code->empty()) return AuthIgnore{};
      break;
    case AuthMode::Verify:
      if (request.code.empty()) return AuthIgnore{};
      break;
    case AuthMode::Forgot:
      if (request.email.empty()) return AuthIgnore{};
      break;
    case AuthMode::Reset: {
      if (request.code.empty() || in.new_password.empty() || in.confirm.empty()) {
        return AuthIgnore{};
      }
      // Runs after the test for empty fields, so an unfinished form is ignored silently and only a
      // filled-in one gets a message. Both passwords are compared as typed, spaces included.
      if (auto problem = text::new_password_problem(in.new_password, in.confirm)) {
        return AuthLocalError{std::string(*problem)};
      }
      break;
    }
  }
  return request;
}

std::expected<api::Json, api::ApiError> send_auth(const AuthRequest& r) {
  switch (r.kind) {
    case AuthMode::Login:
      return api::login(r.email, r.password);
    case AuthMode::Register:
      return api::register_account(r.email, r.password, r.invite_code);
    case AuthMode::Verify:
      return api::verify_email(r.email, r.code);
    case AuthMode::Forgot:
      return api::forgot_password(r.email);
    case AuthMode::Reset:
      return api::reset_password(r.email, r.code, r.new_password);
  }
  // Reached only when kind holds a value outside the enumeration.
  return api::login(r.email, r.password);
}

std::string_view auth_title(AuthMode mode, bool registered) {
  switch (mode) {
    case AuthMode::Login:
      return registered ? "重新登录" : "登录";
    case AuthMode::Register:
      return "注册新账号";
    case AuthMode::Verify:
      return "输入验证码";
    case AuthMode::Forgot:
      return "找回密码";
    case AuthMode::Reset:
      return "设置新密码";
  }
  return "登录";
}

std::string_view submit_label(AuthMode mode) {
  switch (mode) {
    case AuthMode::Login:
      return "登录";
    case AuthMode::Register:
      return "发送验证码";
    case AuthMode::Verify:
      return "验证并登录";
    case AuthMode::Forgot:
      return "发送重置验证码";
    case AuthMode::Reset:
      return "重置密码";
  }
  return "登录";
}

}  // namespace halvane::ui::pages
