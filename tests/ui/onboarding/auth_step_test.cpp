// The sign-in step against a scripted core: what is sent, what is refused before sending, and
// how the service's sign-up policy shapes the form.
#include <QApplication>

#include "onboarding_fixture.hpp"
#include "ui/pages/onboarding/auth_plan.hpp"

namespace onboarding_test {
namespace {

using halvane::ui::pages::AuthMode;

class AuthStepTest : public OnboardingFixture {
 protected:
  void SetUp() override {
    // The status comes before open() so that the flow starts on the sign-in step.
    set_status(signed_out());
    open();
  }
};

TEST_F(AuthStepTest, SignInSendsTheTrimmedAddressAndThePasswordAsTyped) {
  EXPECT_EQ(core_.requests(), std::vector<std::string>{"GET /v1/public-config"});
  EXPECT_EQ(text_of("step-title"), "登录");
  EXPECT_EQ(text_of("onboard-subtitle"), "让网页版 AI 助手使用这台电脑上的项目。三步就能用。");
  EXPECT_TRUE(shown("onboard-progress"));
  core_.ok("POST /v1/auth/login", "{}");
  type("auth-email", " a@b.c ");
  type("auth-password", " pw ");
  (void)link_->take_calls();
  click("auth-submit");
  // Read before settle(), while the request is still pending: the form has to look busy and refuse
  // a second submit or an edit.
  EXPECT_EQ(text_of("auth-submit"), "请稍候…");
  EXPECT_TRUE(button_disabled("auth-submit"));
  EXPECT_FALSE(visible("auth-email")->isEnabled());
  settle();
  EXPECT_EQ(bodies("POST /v1/auth/login"),
            std::vector<std::string>{R"({"email":"a@b.c","password":" pw "})"});
  EXPECT_EQ(text_of("auth-password"), "") << "the password does not stay behind";
  // The calls were taken just before the click, so the one left is the status read that follows a
  // successful sign-in.
  EXPECT_EQ(link_->take_calls(), std::vector<std::string>{"status"});
}

TEST_F(AuthStepTest, FailedSignInShowsTheCoreMessageAndKeepsTheInputs) {
  // The reply holds an ApiError in place of a response, and its message is the text expected on
  // the form.
  core_.on("POST /v1/auth/login", {test_support::CoreReply(std::unexpected(api::ApiError{
                                      "invalid_credentials", "邮箱或密码不正确。", 400}))});
  type("auth-email", "a@b.c");
  type("auth-password", "wrong-one");
  press_enter("auth-password", Qt::ControlModifier);
  settle();
  EXPECT_EQ(core_.sent_to("POST /v1/auth/login").size(), 1u) << "Enter with Ctrl submits too";
  EXPECT_TRUE(shown("auth-error"));
  EXPECT_TRUE(shown_texts().contains("邮箱或密码不正确。"));
  // A refused password stays so that it can be corrected, whereas a successful sign-in empties the
  // field.
  EXPECT_EQ(text_of("auth-password"), "wrong-one");
  EXPECT_EQ(text_of("auth-submit"), "登录");
}

TEST_F(AuthStepTest, NewPasswordRulesAreCheckedBeforeAnythingIsSent) {
  core_.ok("POST /v1/auth/forgot", "{}");
  core_.ok("POST /v1/auth/reset", "{}");
  click("to-forgot");
  type("auth-email", "a@b.c");
  click("auth-submit");
  settle();
  ASSERT_EQ(text_of("step-title"), "设置新密码");
  // The two negatives together assert that isReadOnly() is true.
  EXPECT_FALSE(visible<QLineEdit>("auth-email")->isReadOnly() == false) << "the address is locked";

  struct Case {
    QString password;
    QString confirm;
    QString error;  // empty: sent
  };
  // 128 characters of three UTF-8 bytes each make 384 bytes. The case is accepted only if the
  // limit counts characters and not bytes.
  const QString long_multibyte(128, QChar(0x5BC6));
  // Lengths 7 and 129 lie just outside the range, 8 and 128 on its edges. The third pair is long
  // enough and differs in one character, so the mismatch alone refuses it.
  const Case cases[] = {
      {QString(7, 'a'), QString(7, 'a'), "新密码需要 8～128 个字符"},
      {QString(129, 'a'), QString(129, 'a'), "新密码需要 8～128 个字符"},
      {"correct-horse", "correct-hor5e", "两次输入的新密码不一致"},
      {QString(8, 'a'), QString(8, 'a'), ""},
      {long_multibyte, long_multibyte, ""},
  };
  for (const Case& c : cases) {
    // An accepted reset ends on the sign-in step, so the case after it has to ask for a code
    // again. The address is not typed a second time: the form must have kept it.
    if (text_of("step-title") != "设置新密码") {
      click("to-forgot");
      click("auth-submit");
      settle();
    }
    // The core's record grows over the whole loop, so each case compares counts and not totals.
    const auto before = core_.sent_to("POST /v1/auth/reset").size();
    type("auth-code", "123456");
    type("auth-new-password", c.password);
    type("auth-confirm", c.confirm);
    click("auth-submit");
    settle();
    const auto sent = core_.sent_to("POST /v1/auth/reset").size() - before;
    if (c.error.isEmpty()) {
      EXPECT_EQ(sent, 1u) << c.password.size();
      EXPECT_EQ(text_of("step-title"), "登录");
      EXPECT_TRUE(shown_texts().contains("密码重置成功，请使用新密码登录。"));
    } else {
      EXPECT_EQ(sent, 0u) << c.error.toStdString();
      EXPECT_TRUE(shown_texts().contains(c.error)) << c.error.toStdString();
      // A refusal stays on this step with its inputs filled; they are emptied for the next case.
      visible<QLineEdit>("auth-code")->clear();
      visible<QLineEdit>("auth-new-password")->clear();
      visible<QLineEdit>("auth-confirm")->clear();
    }
  }
  // The first request sent belongs to the fourth case, eight times "a", because the three before
  // it were refused on the form.
  EXPECT_EQ(bodies("POST /v1/auth/reset").front(),
            R"({"email":"a@b.c","code":"123456","new_password":"aaaaaaaa"})");
}

struct PolicyCase {
  const char* mode;
  bool field;           // the invitation field is shown
  const char* callout;  // the policy's callout, if any
  bool submit_enabled;
};

TEST_F(AuthStepTest, SignUpFollowsTheRegistrationPolicy) {
  const PolicyCase cases[] = {
      {"closed", false, "注册暂时关闭，已有账号可以正常登录。", false},
      {"invite", true, nullptr, true},
      {"allowlist", false,
       "目前仅限受邀的邮箱注册。如果注册被拒绝，请联系管理员把你的邮箱加入名单。", true},
      {"open", false, nullptr, true},
  };
  for (const PolicyCase& c : cases) {
    SCOPED_TRACE(c.mode);
    // The flow asks for the policy when it opens, and SetUp has opened one already. Each case
    // therefore queues its own policy first and then builds a new flow.
    core_.ok("GET /v1/public-config", std::string(R"({"registration_mode":")") + c.mode + "\"}");
    core_.ok("POST /v1/auth/register", "{}");
    flow_.reset();
    open();
    click("to-register");
    EXPECT_EQ(text_of("step-title"), "注册新账号");
    EXPECT_EQ(shown("auth-invite"), c.field);
    if (c.callout) {
      EXPECT_TRUE(shown_texts().contains(QString::fromUtf8(c.callout)));
    }
    EXPECT_EQ(button_disabled("auth-submit"), !c.submit_enabled);
    const auto before = core_.sent_to("POST /v1/auth/register").size();
    type("auth-email", "a@b.c");
    type("auth-password", "pw");
    // Enter is used because it can reach the submit code even when the button is disabled, so a
    // closed sign-up has to be refused there too.
    press_enter("auth-password");
    settle();
    // Counted before any invitation code is typed: closed and invite give 0, allowlist and open
    // give 1.
    const auto sent = core_.sent_to("POST /v1/auth/register").size() - before;
    if (std::string(c.mode) == "closed") {
      EXPECT_EQ(sent, 0u) << "Enter sends nothing while sign-up is closed";
    } else if (c.field) {
      EXPECT_EQ(sent, 0u) << "no invitation code, nothing sent";
      type("auth-invite", "abcd-efgh");
      // The input turns the code to upper case as it is typed, so the field and the request show
      // the same text.
      EXPECT_EQ(text_of("auth-invite"), "ABCD-EFGH");
      click("auth-submit");
      settle();
      EXPECT_EQ(bodies("POST /v1/auth/register").back(),
                R"({"email":"a@b.c","password":"pw","invite_code":"ABCD-EFGH"})");
    } else {
      EXPECT_EQ(sent, 1u);
      EXPECT_EQ(bodies("POST /v1/auth/register").back(), R"({"email":"a@b.c","password":"pw"})");
    }
    // The invite case has sent 0 from the first try but registered afterwards, hence the second
    // condition. The closed case meets neither and stays on the form.
    if (sent > 0 || c.field) {
      EXPECT_EQ(text_of("step-title"), "输入验证码");
      EXPECT_TRUE(shown_texts().contains("验证码已发送到 a@b.c，请查收"));
    }
  }
}

TEST_F(AuthStepTest, AFailedVerificationKeepsTheModeAndTheCode) {
  core_.ok("POST /v1/auth/register", "{}");
  core_.on("POST /v1/auth/verify", {test_support::CoreReply(std::unexpected(
                                       api::ApiError{"invalid_code", "验证码不正确。", 400}))});
  click("to-register");
  type("auth-email", "a@b.c");
  type("auth-password", "secret-pw");
  click("auth-submit");
  settle();
  // The spaces are trimmed for the request only. After the refusal the field still holds " 123456
  // " as typed.
  type("auth-code", " 123456 ");
  click("auth-submit");
  settle();
  EXPECT_EQ(bodies("POST /v1/auth/verify"),
            std::vector<std::string>{R"({"email":"a@b.c","code":"123456"})"});
  EXPECT_EQ(text_of("step-title"), "输入验证码");
  EXPECT_EQ(text_of("auth-code"), " 123456 ");
  EXPECT_TRUE(shown_texts().contains("验证码不正确。"));
  // Resending leads back to the sign-up form, not to sign-in. The address is kept, but the
  // password has to be typed again.
  click("resend");
  EXPECT_EQ(text_of("step-title"), "注册新账号");
  EXPECT_EQ(text_of("auth-email"), "a@b.c");
  EXPECT_EQ(text_of("auth-password"), "");
}

TEST_F(AuthStepTest, ASentCodeMovesTheFocusToTheCodeInput) {
  // QApplication::focusWidget() is null while no window of the application is active, so without
  // this wait the focus check would fail for the wrong reason.
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  core_.ok("POST /v1/auth/register", "{}");
  core_.ok("POST /v1/auth/forgot", "{}");
  struct Case {
    const char* link;
    const char* title;
  };
  for (const Case& c : {Case{"to-register", "输入验证码"}, Case{"to-forgot", "设置新密码"}}) {
    SCOPED_TRACE(c.link);
    flow_.reset();
    open();
    click(QString::fromLatin1(c.link));
    type("auth-email", "a@b.c");
    // The sign-up form has a password input and the forgotten-password form does not, and the loop
    // serves both.
    if (shown("auth-password")) type("auth-password", "pw");
    click("auth-submit");
    settle();
    ASSERT_EQ(text_of("step-title"), QString::fromUtf8(c.title));
    EXPECT_EQ(QApplication::focusWidget(), visible("auth-code"));
  }
}

TEST_F(AuthStepTest, PasswordsAreMaskedUntilRevealed) {
  // The same pointer is read after each click: the eye changes the echo mode of the existing input
  // and does not replace it.
  auto* password = visible<QLineEdit>("auth-password");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  click("auth-password-eye");
  EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
  click("auth-password-eye");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
}

TEST_F(AuthStepTest, ARegisteredComputerSignedOutAsksToSignInAgain) {
  struct Case {
    const char* tunnel;
    const char* sentence;
  };
  const Case cases[] = {{"paused", "远程访问仍保持暂停，登录不会自动恢复连接。"},
                        {"online", "远程访问仍开着，AI 助手仍可使用这台电脑。"},
                        {"stopped", "这台电脑的设置都已保留，重新登录不会改变连接状态。"}};
  for (const Case& c : cases) {
    // The new status is set before the flow is rebuilt, so each case opens with its own tunnel
    // state.
    set_status(signed_out(true, c.tunnel));
    flow_.reset();
    open();
    EXPECT_EQ(text_of("onboard-subtitle"),
              "这台电脑已登记过。请用原来的账号重新登录，以管理账号和电脑。");
    EXPECT_FALSE(shown("onboard-progress"));
    EXPECT_EQ(text_of("step-title"), "重新登录");
    // The fixed text is the same for the three tunnel states; the sentence that follows it
    // directly is what tells the user whether remote access is still on.
    EXPECT_TRUE(shown_texts().contains(
        QString::fromUtf8("用原来的账号重新登录，不会重新登记这台电脑，也不会更换 MCP 地址。") +
        QString::fromUtf8(c.sentence)))
        << c.tunnel;
  }
}

}  // namespace
}  // namespace onboarding_test
