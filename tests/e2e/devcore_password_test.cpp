// Forgotten and changed passwords against the development core: the reset code comes by mail,
// and a wrong password or code is a sign-in error, never an ended session.
#include "account_session.hpp"
#include "api/request.hpp"

namespace {

using test_secrets::kNewPassword;
using test_secrets::kPassword;
using test_secrets::kWrongPassword;

// Covers a forgotten password, replaced with a mailed code, and a changed one, replaced by a
// signed-in user who gives the current password. Both tests sign up first and end by logging in,
// because only a login shows which password the core now accepts.
class DevCorePassword : public e2e::AccountSession {};

TEST_F(DevCorePassword, ResetWithTheMailedCode) {
  start();
  sign_up();
  ASSERT_TRUE(api::logout());
  // The sign-up code is read before the reset is requested, so the comparison below proves that a
  // new code was mailed.
  const auto first_code = mailed_code(kEmail);
  ASSERT_TRUE(api::forgot_password(kEmail));
  ASSERT_TRUE(api::forgot_password("nobody@example.com")) << "the reply tells no one apart";
  const auto code = mailed_code(kEmail);
  ASSERT_EQ(code.size(), 6u);
  ASSERT_NE(code, first_code);

  // The guess switches to 111111 if the real code happens to be 000000, so it is always wrong. It
  // does not use up the real code, which works next.
  const auto wrong =
      api::reset_password(kEmail, code == "000000" ? "111111" : "000000", kNewPassword);
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().code, "invalid_code");
  ASSERT_TRUE(api::reset_password(kEmail, code, kNewPassword));
  EXPECT_FALSE(api::reset_password(kEmail, code, kWrongPassword)) << "a code works once";

  EXPECT_EQ(api::login(kEmail, kPassword).error().code, "invalid_credentials");
  ASSERT_TRUE(api::login(kEmail, kNewPassword));
  EXPECT_TRUE(api::get_status().value().logged_in);
}

TEST_F(DevCorePassword, ChangeNeedsTheCurrentPassword) {
  start();
  sign_up();
  // Cleared first, so that the check below sees only what the refused change does.
  api::status_refresh_wanted = false;
  const auto refused = api::change_password(kWrongPassword, kNewPassword);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, "invalid_credentials");
  // The status is 400 and not 401: the session is still good, and the status check below confirms
  // it.
  EXPECT_EQ(refused.error().status, 400);
  EXPECT_FALSE(api::status_refresh_wanted.load());
  EXPECT_TRUE(api::get_status().value().logged_in);

  ASSERT_TRUE(api::change_password(kPassword, kNewPassword));
  ASSERT_TRUE(api::logout());
  EXPECT_FALSE(api::login(kEmail, kPassword));
  ASSERT_TRUE(api::login(kEmail, kNewPassword));

  ASSERT_TRUE(api::logout());
  EXPECT_EQ(api::change_password(kNewPassword, kPassword).error().status, 401)
      << "signed out, the session is what is missing";
}

}  // namespace
