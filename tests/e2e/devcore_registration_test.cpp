// Sign-up under the service's registration policy against the development core: each policy
// refuses with 400 or 403 and a sentence the user can read, never 401, and the invitation codes
// and listed addresses never leave the core's state.
#include <fstream>
#include <sstream>

#include "account_session.hpp"
#include "api/notifications.hpp"
#include "api/request.hpp"

namespace {

class DevCoreRegistration : public e2e::AccountSession {
 protected:
  // Writes the policy into the core's state. The whole "registration" object is replaced on each
  // call, so a code used up earlier is available again afterwards.
  void set_policy(const std::string& mode) {
    edit_state([&](api::Json& document) {
      document["public_config"]["registration_mode"] = mode;
      document["registration"] = {{"invite_codes", {"ABCD-EFGH"}},
                                  {"allowlist", {"listed@example.com"}}};
    });
  }
  // Returns the file as raw text rather than parsed, so that a search finds a code wherever the
  // core keeps it.
  std::string state_text() const {
    std::stringstream text;
    text << std::ifstream(data_dir_ / "devcore-state.json").rdbuf();
    return text.str();
  }
};

// One sign-up and the answer it should get; when the status is 0 the code and message are not
// looked at.
struct Attempt {
  const char* mode;
  const char* email;
  std::optional<std::string> invite;
  int status;  // 0: accepted
  const char* code;
  const char* message;
};

TEST_F(DevCoreRegistration, EachPolicyRefusesAsItSays) {
  start();
  // Each policy that can let someone in has a row that does so, next to those it refuses. The
  // invitation is accepted here without confirming the address, so this test does not use it up.
  const Attempt attempts[] = {
      {"closed", "new@example.com", std::nullopt, 403, "registration_closed",
       "注册暂时关闭，已有账号可以正常登录。"},
      {"invite", "new@example.com", std::nullopt, 400, "invite_required", "请填写邀请码。"},
      {"invite", "new@example.com", std::string("WXYZ-0000"), 400, "invalid_invite",
       "邀请码无效或已被使用，请检查后重试。"},
      {"invite", "new@example.com", std::string("ABCD-EFGH"), 0, "", ""},
      {"allowlist", "other@example.com", std::nullopt, 403, "not_allowlisted",
       "目前仅限受邀的邮箱注册。请联系管理员。"},
      {"allowlist", "listed@example.com", std::nullopt, 0, "", ""},
      {"open", "open@example.com", std::nullopt, 0, "", ""},
  };
  for (const Attempt& a : attempts) {
    SCOPED_TRACE(std::string(a.mode) + " " + a.email);
    // The policy changes while the core is running. Reading it back first shows that the core has
    // taken it up, so a wrong answer to the sign-up is not just a stale policy.
    set_policy(a.mode);
    EXPECT_EQ(api::get_public_config().value().registration_mode, a.mode);
    const auto reply = api::register_account(a.email, test_secrets::kPassword, a.invite);
    if (a.status == 0) {
      EXPECT_TRUE(reply.has_value());
      continue;
    }
    // Ends the test here, because the lines below read error(), which an accepted sign-up does not
    // have.
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error().status, a.status);
    EXPECT_EQ(reply.error().code, a.code);
    EXPECT_EQ(reply.error().message, a.message) << "the user reads the core's own sentence";
  }
}

TEST_F(DevCoreRegistration, AnInvitationIsUsedUpByTheConfirmedAddressOnly) {
  start();
  set_policy("invite");
  // Signing up checks the invitation but leaves it in the state; confirming the mailed code is
  // what takes it out.
  ASSERT_TRUE(api::register_account(kEmail, test_secrets::kPassword, "ABCD-EFGH"));
  EXPECT_NE(state_text().find("ABCD-EFGH"), std::string::npos) << "still unused before the code";
  ASSERT_TRUE(api::verify_email(kEmail, mailed_code(kEmail)));
  // A used code is answered like an unknown one, with invalid_invite.
  const auto second =
      api::register_account("second@example.com", test_secrets::kPassword, "ABCD-EFGH");
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().code, "invalid_invite");
  for (const char* path : {"/v1/public-config", "/v1/account"}) {
    const auto reply = api::request_json("GET", path, std::nullopt, 10);
    ASSERT_TRUE(reply) << path;
    // The whole reply is searched as text, so a code or address would be found under whatever key
    // it appeared.
    const std::string text = reply->dump();
    EXPECT_EQ(text.find("ABCD-EFGH"), std::string::npos) << path;
    EXPECT_EQ(text.find("listed@example.com"), std::string::npos) << path;
    EXPECT_EQ(text.find("invite_codes"), std::string::npos) << path;
  }
}

}  // namespace
