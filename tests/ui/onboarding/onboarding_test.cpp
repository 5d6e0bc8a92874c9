// The flow's step follows the Store; in preview mode the progress bar picks it and nothing of
// the flow reaches the core but the public configuration.
#include "ui/pages/onboarding/onboarding.hpp"

#include <QClipboard>
#include <QGuiApplication>

#include "onboarding_fixture.hpp"
#include "ui/pages/onboarding/done_step.hpp"

namespace onboarding_test {
namespace {

using halvane::ui::state::OnboardingHold;
using halvane::ui::state::PageKind;

// No status is applied before open, so the Store has none to go by.
TEST_F(OnboardingFixture, NoStatusYetShowsTheSignInStep) {
  open();
  EXPECT_EQ(flow_->step(), 0);
  EXPECT_EQ(text_of("step-title"), "登录");
  EXPECT_TRUE(shown("onboard-progress"));
}

// Signed in but not bound gives step 1; the hold moves the flow to step 2 and keeps it there, even
// when the status turns to registered, until the user enters the app.
TEST_F(OnboardingFixture, AHoldOfThisSignInShowsTheDoneStepUntilItIsEntered) {
  // Given to the link before the status, so that an account read set off by the sign-in already
  // finds it.
  link_->set_account(account(3, 1));
  set_status(signed_in("not_bound"));
  open();
  ASSERT_EQ(flow_->step(), 1);
  // The last field, 5, is the auth_revision that signed_in sets, which ties the hold to this
  // sign-in.
  store().set_onboarding_hold(OnboardingHold{std::nullopt, "X", true, false, 5});
  settle();
  EXPECT_EQ(flow_->step(), 2);
  EXPECT_TRUE(
      shown_texts().contains("这台电脑以前登记过，已沿用原有设备「X」，没有占用新的设备数量。"));
  EXPECT_TRUE(shown_texts().contains("MCP 地址可以在主页查看和复制。"));
  // The widget itself is compared later: a rebuilt step with the same texts would not pass.
  QWidget* done = flow_->current();
  api::Status registered = signed_in("");
  registered.device_registered = true;
  set_status(registered);
  EXPECT_EQ(flow_->current(), done) << "a registered status keeps the hold's step";
  click("enter-app");
  settle();
  EXPECT_EQ(store().state().page, PageKind::Projects);
  EXPECT_FALSE(store().state().onboarding_hold);
}

TEST_F(OnboardingFixture, PreviewSubmitsNothingAndOnlyToasts) {
  set_status(signed_in("not_bound"));
  open(true);
  // The same status puts a live flow on step 1, as the test above shows.
  EXPECT_EQ(flow_->step(), 0) << "the Store does not move the preview";
  EXPECT_TRUE(shown_texts().contains("预览模式 · 点进度条切换步骤，提交不会生效"));
  // Each submission shows exactly one toast, the preview's; the Store keeps only the last few,
  // so each is checked as it comes.
  const auto submit = [&](const char* id) {
    SCOPED_TRACE(id);
    // The sequence number goes on counting when old toasts are dropped, so a difference of exactly
    // 1 rules out a second toast that the list alone might not reveal.
    const std::uint64_t before = store().state().toast_seq;
    click(QString::fromLatin1(id));
    settle();
    EXPECT_EQ(store().state().toast_seq, before + 1);
    ASSERT_FALSE(toasts().empty());
    EXPECT_EQ(toasts().back(), (ShownToast{"预览模式：不会真的提交", ToastKind::Info}));
  };

  type("auth-email", "a@b.c");
  type("auth-password", "pw");
  submit("auth-submit");
  click("to-register");
  type("auth-password", "pw");
  submit("auth-submit");
  EXPECT_EQ(text_of("step-title"), "输入验证码");
  EXPECT_TRUE(shown_texts().contains("验证码已发送到 a@b.c，请查收"));

  click("step-1");
  settle();
  ASSERT_EQ(flow_->step(), 1);
  EXPECT_EQ(text_of("step-title"), "登记这台电脑");
  submit("dev-register");
  // The pv buttons choose a sample situation within the step: here a bind that waits to retry,
  // with pv-3 a full device list.
  click("pv-1");
  settle();
  EXPECT_EQ(text_of("bind-line"), "网络不可用，30 秒后自动重试");
  submit("bind-retry-now");
  click("pv-3");
  settle();
  EXPECT_EQ(text_of("step-title"), "设备数量已满(2 / 2 台)");
  EXPECT_TRUE(button_disabled("dev-register"));
  EXPECT_NE(visible("dev-2"), nullptr);
  submit("dev-del-0");
  submit("switch-account");
  click("step-2");
  settle();
  submit("enter-app");

  for (const std::string& request : core_.requests()) {
    EXPECT_EQ(request, "GET /v1/public-config");
  }
  // Deleting a sample device opened no confirmation, and entering the app did not change the page.
  EXPECT_FALSE(store().state().confirm.has_value());
  EXPECT_EQ(store().state().page, PageKind::Home);
}

TEST_F(OnboardingFixture, ThePreviewsDoneStepCopiesTheSampleAddress) {
  open(true);
  click("step-2");
  settle();
  // The clipboard is shared by the whole process, so text left from before must not pass for the
  // copy.
  QGuiApplication::clipboard()->clear();
  click("url-copy");
  settle();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            halvane::ui::pages::kSampleMcpAddress);
  EXPECT_EQ(toasts().back(), (ShownToast{"已复制 MCP 地址", ToastKind::Success}));
  for (const std::string& request : core_.requests()) {
    EXPECT_EQ(request, "GET /v1/public-config") << "the core's address is not read";
  }
}

TEST_F(OnboardingFixture, TheColumnIsAtMost440PixelsWide) {
  // At 900 px the cap of 440 applies; at 420 px the column is the window less 48 px of margins,
  // 372.
  for (const auto& [window, column] : {std::pair{900, 440}, std::pair{420, 420 - 48}}) {
    SCOPED_TRACE(window);
    // Comes before open, which gives the flow the window's size.
    window_.resize(window, 900);
    open();
    EXPECT_EQ(visible("onboard-column")->width(), column);
  }
}

}  // namespace
}  // namespace onboarding_test
