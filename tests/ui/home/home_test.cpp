/*
 * Drives the Home page through its own controls while a scripted core supplies the replies. A test
 * scripts replies on core_, opens the page, pushes statuses into the Store, clicks, answers a
 * prompt where one is asked, and then reads the requests sent, the toasts and the widgets.
 * Background requests finish inside settle(), so a check placed before it sees the page still
 * waiting, and one placed after it sees the result.
 */
#include "ui/pages/home/home.hpp"

#include <QClipboard>
#include <QGuiApplication>

#include "home_fixture.hpp"
#include "ui/parts/self_test_panel.hpp"
#include "ui/parts/url_box.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/controls.hpp"

namespace {

using halvane::ui::pages::Home;
using home_test::HomeFixture;
using home_test::ToastKind;

using home_test::kAddress;
using home_test::status_with;

class HomeTest : public HomeFixture {
 protected:
  // Opening the page reads both routes, so their replies must stand before open(). A test that
  // scripts one of them again gets its own reply from then on.
  void SetUp() override {
    core_.ok("GET /v1/device", R"({"mcp_url":")" + kAddress + R"("})");
    core_.ok("GET /v1/policy", R"({"allow_commands":true})");
  }
  Home* open() {
    home_ = show(new Home(store()));
    settle();
    return home_;
  }
  void set_status(api::Status status) {
    store().apply_status(std::move(status));
    settle();
  }
  widgets::Button* button(const QString& id) const { return find<widgets::Button>(id); }
  QString label(const QString& id) const {
    auto* l = find<QLabel>(id);
    return l ? l->text() : QString();
  }
  std::vector<std::optional<std::string>> policy_bodies() const {
    std::vector<std::optional<std::string>> out;
    for (const auto& sent : core_.sent_to("PUT /v1/policy")) out.push_back(sent.body);
    return out;
  }

  // Hides the fixture's own home_, the directory that HomeFixture takes the preferences path from;
  // in these tests the name means the page.
  Home* home_ = nullptr;
};

// No settle() stands between opening and the three statuses, so the first device read is still
// outstanding when they arrive and they share it: one request, not four. Once it has finished, a
// further status starts a second read.
TEST_F(HomeTest, OpeningReadsTheDeviceOnceWhateverStatusesArrive) {
  home_ = show(new Home(store()));
  for (int i = 0; i < 3; ++i) store().apply_status(status_with("online"));
  settle();
  EXPECT_EQ(core_.sent_to("GET /v1/device").size(), 1u);
  EXPECT_EQ(core_.sent_to("GET /v1/policy").size(), 1u);
  ASSERT_NE(home_->url_box(), nullptr);
  EXPECT_EQ(home_->url_box()->address(), kAddress);
  set_status(status_with("online"));
  EXPECT_EQ(core_.sent_to("GET /v1/device").size(), 2u) << "the next status reads it again";
}

// No status is applied here, so the controls that need one stay disabled. The device reply has no
// address either, yet address-missing stays away until a status says the computer is registered.
TEST_F(HomeTest, NoStatusYet) {
  core_.ok("GET /v1/device", "{}");
  open();
  EXPECT_EQ(label("remote-title"), "正在启动 Halvane…");
  EXPECT_FALSE(button("selftest-run")->el().is_live());
  EXPECT_FALSE(button("toggle-remote")->el().is_live());
  EXPECT_EQ(find("stopped-retry"), nullptr);
  EXPECT_EQ(find("addr-callout"), nullptr);
  EXPECT_EQ(find("address-missing"), nullptr) << "not registered as far as the page knows";
}

TEST_F(HomeTest, PauseAsksFirst) {
  open();
  set_status(status_with("online"));
  click("toggle-remote");
  const auto asked = answer_prompt(false);
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(asked->title, "暂停远程访问");
  EXPECT_EQ(asked->label, "暂停");
  EXPECT_TRUE(asked->danger);
  settle();
  EXPECT_TRUE(core_.sent_to("POST /v1/remote/pause").empty());

  core_.ok("POST /v1/remote/pause", R"({"ok":true})");
  click("toggle-remote");
  answer_prompt(true);
  settle();
  EXPECT_EQ(core_.sent_to("POST /v1/remote/pause").size(), 1u);
  EXPECT_EQ(toasts(),
            (std::vector<std::pair<QString, ToastKind>>{{"已暂停远程访问", ToastKind::Info}}));
  EXPECT_TRUE(button("toggle-remote")->el().is_live());
}

TEST_F(HomeTest, AFailedPauseShowsTheCoresMessageUntilTheNextTry) {
  open();
  set_status(status_with("online"));
  // The two replies are used in order: the first try gets the 500 with its message, the second
  // gets the 200, after which the callout is gone.
  core_.on("POST /v1/remote/pause",
           {api::RawResponse{500, R"({"error":{"code":"x","message":"暂停失败了"}})"},
            api::RawResponse{200, "{}"}});
  click("toggle-remote");
  answer_prompt(true);
  EXPECT_FALSE(button("toggle-remote")->el().is_live()) << "busy while the request runs";
  settle();
  auto* callout = find("home-error");
  ASSERT_NE(callout, nullptr);
  QStringList shown;
  for (QLabel* label : callout->findChildren<QLabel*>()) shown << label->text();
  EXPECT_TRUE(shown.contains("暂停失败了")) << shown.join('|').toStdString();
  EXPECT_TRUE(toasts().empty());

  click("toggle-remote");
  answer_prompt(true);
  settle();
  EXPECT_EQ(find("home-error"), nullptr);
}

TEST_F(HomeTest, APausedComputerResumesWithoutAsking) {
  core_.ok("POST /v1/remote/resume", R"({"ok":true})");
  open();
  set_status(status_with("paused"));
  EXPECT_EQ(button("toggle-remote")->el().label(), "恢复访问");
  click("toggle-remote");
  EXPECT_FALSE(store().state().confirm.has_value());
  settle();
  EXPECT_EQ(core_.sent_to("POST /v1/remote/resume").size(), 1u);
  EXPECT_EQ(toasts().back(), std::make_pair(QString("已恢复远程访问"), ToastKind::Success));
}

// The request asks for true and the reply says false. The page goes by the reply, so the switch
// ends up off and the toast is the Info one. Switching on needs no prompt, unlike switching off.
TEST_F(HomeTest, SwitchingCommandsOnSendsAtOnceAndTellsWhatTheCoreKept) {
  core_.ok("GET /v1/policy", R"({"allow_commands":false})");
  core_.ok("PUT /v1/policy", R"({"allow_commands":false})");
  open();
  EXPECT_FALSE(find<widgets::Switch>("allow-commands")->on());
  click("allow-commands");
  EXPECT_FALSE(store().state().confirm.has_value());
  settle();
  EXPECT_EQ(policy_bodies(),
            (std::vector<std::optional<std::string>>{R"({"allow_commands":true})"}));
  EXPECT_FALSE(find<widgets::Switch>("allow-commands")->on()) << "the core kept it off";
  EXPECT_EQ(toasts().back(), std::make_pair(QString("已禁止 AI 助手运行命令"), ToastKind::Info))
      << "the toast tells what the core kept, not what was asked";
}

TEST_F(HomeTest, ASuccessReplyWithoutTheSettingShowsTheValueSent) {
  core_.ok("GET /v1/policy", R"({"allow_commands":false})");
  // Neither a 200 with an empty object nor a 204 without a body names the setting. Both count as
  // success, so the page falls back on the value it sent: true for the first click, false for the
  // second.
  core_.on("PUT /v1/policy", {api::RawResponse{200, "{}"}, api::RawResponse{204, ""}});
  open();
  click("allow-commands");
  settle();
  EXPECT_TRUE(find<widgets::Switch>("allow-commands")->on());
  EXPECT_EQ(toasts().back(), std::make_pair(QString("已允许 AI 助手运行命令"), ToastKind::Success));
  EXPECT_TRUE(home_->error().isEmpty()) << home_->error().toStdString();

  click("allow-commands");
  answer_prompt(true);
  settle();
  EXPECT_FALSE(find<widgets::Switch>("allow-commands")->on());
  EXPECT_EQ(toasts().back(), std::make_pair(QString("已禁止 AI 助手运行命令"), ToastKind::Info));
  EXPECT_TRUE(home_->error().isEmpty()) << home_->error().toStdString();
}

TEST_F(HomeTest, SwitchingCommandsOffAsksAndAFailureKeepsItOn) {
  // The first PUT finds no core and the second is accepted. After the failure the switch still
  // shows the value read at opening, so the next click is again a switch-off and asks again.
  core_.on("PUT /v1/policy",
           {test_support::not_running(), api::RawResponse{200, R"({"allow_commands":false})"}});
  open();
  ASSERT_TRUE(find<widgets::Switch>("allow-commands")->on());
  click("allow-commands");
  EXPECT_EQ(store().state().confirm->title, "关闭「允许运行命令」");
  answer_prompt(true);
  settle();
  EXPECT_TRUE(find<widgets::Switch>("allow-commands")->on());
  EXPECT_EQ(home_->error().toStdString(), api::kMessageUnreachable);

  click("allow-commands");
  // Only the interface catches up here. The prompt is still unanswered, so the removal of the
  // callout cannot come from the second PUT.
  test_support::process_ui_events();
  EXPECT_EQ(find("home-error"), nullptr) << "the click clears the message before asking";
  answer_prompt(true);
  settle();
  EXPECT_FALSE(find<widgets::Switch>("allow-commands")->on());
  EXPECT_EQ(toasts().back(), std::make_pair(QString("已禁止 AI 助手运行命令"), ToastKind::Info));
  EXPECT_EQ(policy_bodies().back(), R"({"allow_commands":false})");
}

// Without a policy read the page does not know the setting: allow_commands() has no value, and no
// switch is shown rather than one in a guessed position.
TEST_F(HomeTest, AFailedPolicyReadHidesTheSwitchSilently) {
  core_.on("GET /v1/policy", {test_support::not_running()});
  open();
  EXPECT_EQ(find("allow-commands"), nullptr);
  EXPECT_FALSE(home_->allow_commands().has_value());
  EXPECT_TRUE(toasts().empty());
}

TEST_F(HomeTest, ABlankAddressRemovesTheBoxAndExplains) {
  open();
  set_status(status_with("online"));
  ASSERT_NE(find("url-copy"), nullptr);
  // An address of three spaces counts as none: the box goes together with its copy button, and the
  // registered status lets the explanation appear.
  core_.ok("GET /v1/device", R"({"mcp_url":"   ","account_address_supported":true})");
  set_status(status_with("online"));
  EXPECT_EQ(home_->url_box(), nullptr);
  EXPECT_EQ(find("url-copy"), nullptr);
  EXPECT_TRUE(label("address-missing").contains("重置 MCP 地址"));

  core_.ok("GET /v1/device", R"({"mcp_url":")" + kAddress + R"("})");
  set_status(status_with("online"));
  ASSERT_NE(home_->url_box(), nullptr);
  EXPECT_FALSE(home_->url_box()->revealed());
  EXPECT_EQ(find("address-missing"), nullptr);
}

TEST_F(HomeTest, CopyingTheNewAddress) {
  open();
  api::Status s = status_with("online");
  s.notice = api::Notice{3, "address_changed", "MCP 地址已更换", 0};
  set_status(s);
  QGuiApplication::clipboard()->setText("before");
  const std::string rotated = "https://mcp.halvane.dev/d/dev_1/hlv_cap_ffff/mcp";
  // Scripted after set_status(), because that status reads the device itself and would use up the
  // first reply. The two clicks then get them in turn: no address, then the rotated one.
  core_.on("GET /v1/device", {api::RawResponse{200, "{}"},
                              api::RawResponse{200, R"({"mcp_url":")" + rotated + R"("})"}});
  click("addr-copy");
  settle();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  EXPECT_EQ(toasts().back().first, "没有保存 MCP 地址，请到「设置 › 设备」查看");
  click("addr-copy");
  settle();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(rotated));
  EXPECT_EQ(toasts().back(), std::make_pair(QString("已复制新的 MCP 地址"), ToastKind::Success));

  click("addr-ack");
  EXPECT_EQ(find("addr-callout"), nullptr);
}

TEST_F(HomeTest, AResultForAClosedPageIsDropped) {
  core_.ok("POST /v1/remote/pause", R"({"ok":true})");
  open();
  set_status(status_with("online"));
  click("toggle-remote");
  answer_prompt(true);
  // The page goes while its pause request is still waiting. The request is sent all the same, but
  // its result raises no toast. home_ dangles from here on, so nothing below may use it.
  delete home_;
  settle();
  EXPECT_EQ(core_.sent_to("POST /v1/remote/pause").size(), 1u) << "the core still pauses";
  EXPECT_TRUE(toasts().empty());
}

}  // namespace
