// The OAuth login of a remote service from the page: started once, watched once a second with
// time moved by hand, ended by the core's answer, a timeout, a cancel or a logout.
#include <chrono>

#include "mcp_fixture.hpp"

namespace {

using namespace mcp_test;
using namespace std::chrono_literals;
using halvane::ui::pages::mcp::ToolState;
namespace tool_state = halvane::ui::pages::mcp::tool_state;

constexpr const char* kStart = "POST /v1/mcp/remote/web/login";
constexpr const char* kStatus = "GET /v1/mcp/remote/web/login";
constexpr const char* kLogout = "POST /v1/mcp/remote/web/logout";

class McpLogin : public McpFixture {
 protected:
  void SetUp() override {
    list({{"web", true, "https://mcp.example/mcp", "oauth"},
          {"api", true, "https://x.example/mcp", "oauth"}});
    core_.ok(tools_route("web"), R"({"ok":false,"login_required":true})");
    core_.ok(tools_route("api"), R"({"ok":false,"login_required":true})");
    core_.ok(kStart, R"({"auth_url":"https://auth.example/authorize?x=1"})");
    open_page();
  }
  // One cycle of the watcher: time moves, the poll is sent and its answer applied.
  void poll_after(std::chrono::milliseconds pause) {
    rt_.clock().advance(pause);
    rt_.scheduler().advance(pause);
    settle();
  }
  void login_started() {
    click(find("mcp-tools-0"));
    settle();
  }
};

TEST_F(McpLogin, ABadgeClickStartsTheLoginAndTheBannerWaits) {
  click(find("mcp-tools-0"));
  EXPECT_EQ(texts_in("mcp-login-banner").split("|").front(),
            "正在等待你在浏览器里完成「web」的授权…授权完成后会自动继续。");
  EXPECT_TRUE(button("mcp-login-copy")->el().is_disabled()) << "no address yet";
  EXPECT_TRUE(texts_in("mcp-0").contains("等待授权…"));
  settle();
  EXPECT_FALSE(button("mcp-login-copy")->el().is_disabled());
  click("mcp-login-copy");
  EXPECT_EQ(toasts().back().first, "已复制授权链接，可粘贴到浏览器打开");

  // A second login, for this service or another, sends nothing.
  page_->start_login("api");
  page_->start_login("web");
  settle();
  EXPECT_EQ(core_.sent_to(kStart).size(), 1u);
  EXPECT_TRUE(core_.sent_to("POST /v1/mcp/remote/api/login").empty());
}

TEST_F(McpLogin, ApprovedLoginToastsAndChecksTheServiceAgain) {
  core_.on(kStatus, {test_support::ok_reply(R"({"state":"pending"})"),
                     test_support::ok_reply(R"({"state":"authorized"})")});
  login_started();
  poll_after(1s);
  EXPECT_TRUE(page_->pending_login().has_value());
  core_.ok(tools_route("web"), tools_body({"echo", "add"}));
  poll_after(1s);
  EXPECT_FALSE(page_->pending_login().has_value());
  EXPECT_EQ(toasts().back(),
            (test_support::UiDriver::ShownToast{"已登录 web，正在检测工具…", ToastKind::Success}));
  EXPECT_EQ(texts_in("mcp-tools-0"), "2 个工具");
  poll_after(5s);
  EXPECT_EQ(core_.sent_to(kStatus).size(), 2u) << "the watcher stopped";
}

TEST_F(McpLogin, PendingUntilTheLimitThenTheFirstLateReplyTimesOut) {
  core_.ok(kStatus, R"({"state":"pending"})");
  login_started();
  poll_after(1s);
  poll_after(358s);  // the reply arrives 359 s after the watcher started
  EXPECT_TRUE(page_->pending_login().has_value());
  poll_after(1s);  // exactly 360 s: not yet
  EXPECT_TRUE(page_->pending_login().has_value());
  poll_after(1s);
  EXPECT_FALSE(page_->pending_login().has_value());
  EXPECT_EQ(page_->error_text(), "等待授权超时，请重新登录");
  EXPECT_EQ(texts_in("mcp-error"), "等待授权超时，请重新登录");
  EXPECT_TRUE(core_.sent_to(kLogout).empty());
}

TEST_F(McpLogin, FailedPollsAreToleratedUntilTheLimit) {
  core_.on(kStatus, {test_support::not_running()});
  login_started();
  poll_after(1s);
  EXPECT_TRUE(page_->error_text().empty());
  poll_after(360s);
  EXPECT_EQ(page_->error_text(), "等待授权超时，请重新登录");
}

TEST_F(McpLogin, OtherAnswersEndTheLoginWithTheirText) {
  const struct {
    const char* reply;
    const char* shown;
  } cases[] = {
      {R"({"state":"expired"})", "登录被中断，请重新登录"},
      {R"({})", "登录被中断，请重新登录"},
      {R"({"state":"failed","message":"用户拒绝了授权"})", "用户拒绝了授权"},
      {R"({"state":"failed"})", "登录失败"},
  };
  for (const auto& c : cases) {
    core_.ok(kStatus, c.reply);
    page_->start_login("web");
    settle();
    poll_after(1s);
    EXPECT_FALSE(page_->pending_login().has_value()) << c.reply;
    EXPECT_EQ(page_->error_text(), c.shown) << c.reply;
  }
}

TEST_F(McpLogin, ACancelDuringTheStartSendsLogoutAndDropsTheLateReply) {
  core_.ok(kLogout, R"({"ok":true})");
  click(find("mcp-tools-0"));
  ASSERT_TRUE(page_->pending_login().has_value());
  click("mcp-login-cancel");
  EXPECT_FALSE(page_->pending_login().has_value());
  EXPECT_EQ(find("mcp-login-banner"), nullptr);
  settle();
  EXPECT_EQ(core_.sent_to(kStart).size(), 1u);
  EXPECT_EQ(core_.sent_to(kLogout).size(), 1u);
  EXPECT_FALSE(page_->pending_login().has_value()) << "the start reply came late";
  EXPECT_EQ(rt_.scheduler().pending(), 0u) << "no watcher";
  EXPECT_TRUE(page_->error_text().empty());
  EXPECT_TRUE(toasts().empty());
}

TEST_F(McpLogin, AFailedStartShowsTheCoreMessage) {
  core_.on(kStart, {test_support::not_running()});
  login_started();
  EXPECT_FALSE(page_->pending_login().has_value());
  EXPECT_FALSE(page_->error_text().empty());
  EXPECT_EQ(rt_.scheduler().pending(), 0u);
}

TEST_F(McpLogin, LeavingThePageEndsTheWatcherSilently) {
  core_.ok(kStatus, R"({"state":"pending"})");
  login_started();
  delete page_.data();
  poll_after(1s);
  EXPECT_TRUE(core_.sent_to(kStatus).empty());
  EXPECT_TRUE(core_.sent_to(kLogout).empty());
}

TEST_F(McpLogin, LogoutToastsAsInfoAndChecksAgain) {
  ToolListCache::set("web", tool_state::Tools{{{"echo", {}, {}}}});
  core_.ok(kLogout, R"({"ok":true})");
  page_->toggle_tools("web");
  settle();
  click("mcp-logout-0");
  settle();
  EXPECT_EQ(toasts().back(),
            (test_support::UiDriver::ShownToast{"已退出登录 web", ToastKind::Info}));
  EXPECT_EQ(ToolListCache::get("web"), ToolState(tool_state::NeedsLogin{"需要先登录这个服务"}));

  core_.on(kLogout, {test_support::not_running()});
  page_->logout("web");
  settle();
  EXPECT_FALSE(page_->error_text().empty());
}

}  // namespace
