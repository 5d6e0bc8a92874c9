// The page's tool checks: one service at a time in list order, the states they leave in the
// process-wide cache, the badges and the summary they make.
#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "mcp_fixture.hpp"
#include "ui/widgets/controls.hpp"

namespace {

using namespace mcp_test;
using halvane::ui::pages::mcp::ToolState;
namespace tool_state = halvane::ui::pages::mcp::tool_state;

class McpChecks : public McpFixture {};

TEST_F(McpChecks, EnabledServicesAreCheckedOneAtATimeInListOrder) {
  list({{"a"}, {"off", false}, {"b", std::nullopt}, {"c", true, "https://mcp.example/c"}});
  for (const char* id : {"a", "b", "c"}) core_.ok(tools_route(id), tools_body({"t"}));
  page_ = new Mcp(store(), &window_);
  // Each round of background work holds exactly one check; its answer starts the next.
  std::vector<std::string> rounds;
  for (int round = 0; round < 6 && rt_.executor().pending() > 0; ++round) {
    EXPECT_EQ(rt_.executor().pending(), 1u);
    rt_.executor().run_all();
    test_support::process_ui_events();
    rounds.push_back(core_.requests().back());
  }
  EXPECT_EQ(rounds, (std::vector<std::string>{
                        "GET /v1/mcp/providers", "GET /v1/mcp/providers/a/tools",
                        "GET /v1/mcp/providers/b/tools", "GET /v1/mcp/providers/c/tools"}));
  EXPECT_FALSE(ToolListCache::get("off").has_value()) << "a disabled service is never checked";
}

TEST_F(McpChecks, RepliesBecomeStatesBadgesAndTheSummary) {
  list({{"five"},
        {"none"},
        {"down"},
        {"login", true, "https://mcp.example/x", "oauth"},
        {"gate", true, "https://mcp.example/y", "oauth"},
        {"off", false}});
  core_.ok(tools_route("five"), tools_body({"a", "b", "c", "d", "e"}));
  core_.ok(tools_route("none"), R"({"ok":true,"tools":[]})");
  core_.on(tools_route("down"), {test_support::not_running()});
  core_.ok(tools_route("login"), R"({"ok":false,"login_required":true})");
  core_.ok(tools_route("gate"), R"({"ok":false,"login_required":true,"error":"请先授权"})");
  open_page();
  using tool_state::Failed;
  using tool_state::NeedsLogin;
  EXPECT_EQ(ToolListCache::get("none"), ToolState(tool_state::Tools{}));
  EXPECT_TRUE(std::holds_alternative<Failed>(*ToolListCache::get("down")));
  EXPECT_EQ(ToolListCache::get("login"), ToolState(NeedsLogin{"需要先登录这个服务"}));
  EXPECT_EQ(ToolListCache::get("gate"), ToolState(NeedsLogin{"请先授权"}));
  EXPECT_EQ(text_of("mcp-summary"),
            "共 6 个 · 已启用 5 / 32 · 共 5 个工具 · 1 个无法连接 · 2 个需要登录");
  EXPECT_EQ(texts_in("mcp-tools-0"), "5 个工具");
  EXPECT_EQ(find("mcp-tools-0")->accessibleName(), "展开工具列表（5 个）");
  EXPECT_EQ(texts_in("mcp-tools-1"), "0 个工具");
  EXPECT_EQ(texts_in("mcp-tools-2"), "无法连接");
  EXPECT_EQ(texts_in("mcp-tools-3"), "需要登录");
  EXPECT_TRUE(texts_in("mcp-5").contains("已停用"));
  EXPECT_EQ(find("mcp-tools-5"), nullptr);

  // A service that fails without a word from the core.
  core_.ok(tools_route("none"), R"({"ok":false})");
  click(find("mcp-tools-1"));
  settle();
  click("mcp-retry-1");
  settle();
  EXPECT_EQ(ToolListCache::get("none"), ToolState(Failed{"读取工具列表失败"}));
}

TEST_F(McpChecks, ThreeServicesSummaryAsTheyAreChecked) {
  list({{"a"}, {"b"}, {"c"}});
  core_.ok(tools_route("a"), tools_body({"1", "2", "3", "4", "5"}));
  core_.ok(tools_route("b"), tools_body({}));
  core_.ok(tools_route("c"), R"({"ok":false,"error":"进程退出"})");
  open_page();
  EXPECT_EQ(text_of("mcp-summary"), "共 3 个 · 已启用 3 / 32 · 共 5 个工具 · 1 个无法连接");
}

TEST_F(McpChecks, RecheckAllKeepsTheCheckInFlightAndDisabledEntries) {
  list({{"a"}, {"b"}, {"c"}, {"off", false}});
  for (const char* id : {"a", "b", "c"}) core_.ok(tools_route(id), tools_body({"t"}));
  open_page();
  ToolListCache::set("off", tool_state::Failed{"旧的"});
  // The check of b has started; its request waits in the background.
  page_->retry("b");
  ASSERT_EQ(rt_.executor().pending(), 1u);
  test_support::process_ui_events();
  EXPECT_TRUE(texts_in("mcp-1").contains("检测中…"));
  click("mcp-recheck-all");
  EXPECT_EQ(ToolListCache::get("b"), ToolState(tool_state::Checking{}));
  EXPECT_FALSE(ToolListCache::get("a").has_value());
  EXPECT_FALSE(ToolListCache::get("c").has_value());
  EXPECT_EQ(ToolListCache::get("off"), ToolState(tool_state::Failed{"旧的"}));
  EXPECT_EQ(rt_.executor().pending(), 1u) << "no second check while one runs";
  settle();
  EXPECT_EQ(core_.sent_to(tools_route("b")).size(), 2u);
  const auto sent = tool_requests();
  EXPECT_EQ(
      std::vector<std::string>(sent.end() - 2, sent.end()),
      (std::vector<std::string>{"GET /v1/mcp/providers/a/tools", "GET /v1/mcp/providers/c/tools"}));
}

TEST_F(McpChecks, APageClosedMidCheckLeavesTheServiceToBeCheckedAgain) {
  list({{"a"}, {"b"}});
  core_.ok(tools_route("a"), tools_body({"t"}));
  core_.ok(tools_route("b"), tools_body({"t"}));
  page_ = new Mcp(store(), &window_);
  rt_.executor().run_all();
  test_support::process_ui_events();
  ASSERT_EQ(ToolListCache::get("a"), ToolState(tool_state::Checking{}));
  delete page_.data();
  settle();
  EXPECT_FALSE(ToolListCache::get("a").has_value());

  open_page();
  EXPECT_TRUE(std::holds_alternative<tool_state::Tools>(*ToolListCache::get("a")));
  EXPECT_EQ(core_.sent_to(tools_route("b")).size(), 1u);
}

TEST_F(McpChecks, ACachedStateIsShownAtOnceOnTheNextVisit) {
  list({{"a"}});
  core_.ok(tools_route("a"), tools_body({"t1", "t2"}));
  open_page();
  delete page_.data();
  open_page();
  EXPECT_EQ(core_.sent_to(tools_route("a")).size(), 1u);
  EXPECT_EQ(texts_in("mcp-tools-0"), "2 个工具");
}

TEST_F(McpChecks, TheToolPanelListsToolsWithTheirTexts) {
  list({{"a"}});
  core_.ok(
      tools_route("a"),
      R"({"ok":true,"tools":[{"name":"read","title":"读取","description":"  读取\n 文件  "},{"name":"list","title":"列出"}]})");
  open_page();
  click(find("mcp-tools-0"));
  settle();
  EXPECT_EQ(texts_in("mcp-tool-list-0"), "read|读取 文件|list|列出");
  click(find("mcp-tools-0"));
  settle();
  EXPECT_EQ(find("mcp-tool-list-0"), nullptr);
}

// Outside a dialog the tool list keeps its own limit: a long one scrolls inside its row.
TEST_F(McpChecks, TheToolListLimitHoldsOnThePage) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("tool" + std::to_string(i));
  list({{"a"}});
  core_.ok(tools_route("a"), tools_body(names));
  open_page();
  click(find("mcp-tools-0"));
  settle();
  auto* tools = find<QScrollArea>("mcp-tool-list-0");
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(tools->height(), 240);
  EXPECT_GT(tools->verticalScrollBar()->maximum(), 0) << "the list does not scroll";
  EXPECT_TRUE(tools->verticalScrollBar()->isVisible());
}

// Assistive technology and the keyboard reach the badge as a button.
TEST_F(McpChecks, TheToolsBadgeIsAButtonThatSpaceAndEnterPress) {
  list({{"a"}});
  core_.ok(tools_route("a"), tools_body({"read"}));
  open_page();
  QWidget* badge = find("mcp-tools-0");
  ASSERT_NE(badge, nullptr);
  QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(badge);
  ASSERT_NE(a11y, nullptr);
  EXPECT_EQ(a11y->role(), QAccessible::Button);
  EXPECT_EQ(a11y->text(QAccessible::Name), "展开工具列表（1 个）");
  EXPECT_TRUE(badge->focusPolicy() & Qt::TabFocus);
  QTest::keyClick(badge, Qt::Key_Space);
  settle();
  EXPECT_NE(find("mcp-tool-list-0"), nullptr) << "Space opens the tool list";
  QTest::keyClick(find("mcp-tools-0"), Qt::Key_Return);
  settle();
  EXPECT_EQ(find("mcp-tool-list-0"), nullptr) << "Enter closes it";
}

}  // namespace
