// The page's list and its row actions: switching on and off under the limit, deleting after
// asking, copying a service as configuration, searching and paging.
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

#include "mcp_fixture.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/pager.hpp"

namespace {

using namespace mcp_test;

class McpPage : public McpFixture {
 protected:
  std::vector<std::optional<std::string>> bodies(const std::string& route) const {
    std::vector<std::optional<std::string>> out;
    for (const auto& sent : core_.sent_to(route)) out.push_back(sent.body);
    return out;
  }
  widgets::Switch* toggle(int n) const {
    return find<widgets::Switch>(QString("mcp-en-%1").arg(n));
  }
};

TEST_F(McpPage, LoadingThenEmptyThenAFailedReloadKeepsTheList) {
  core_.on("GET /v1/mcp/providers", {test_support::ok_reply("[]")});
  page_ = new Mcp(store(), &window_);
  window_.show();
  test_support::process_ui_events();
  EXPECT_EQ(text_of("mcp-summary"), "服务");
  settle();
  EXPECT_EQ(text_of("mcp-summary"), "共 0 个 · 已启用 0 / 32");
  EXPECT_TRUE(texts_in("mcp-list").contains("还没有 MCP 服务"));
  EXPECT_NE(find("mcp-empty-templates"), nullptr);
  EXPECT_EQ(find("mcp-recheck-all"), nullptr);

  list({{"a", false}});
  page_->reload();
  settle();
  core_.on("GET /v1/mcp/providers", {test_support::not_running()});
  page_->reload();
  settle();
  EXPECT_FALSE(texts_in("mcp-error").isEmpty());
  EXPECT_TRUE(texts_in("mcp-0").contains("已停用"));
}

TEST_F(McpPage, AFailedFirstLoadShowsTheErrorOverTheEmptyState) {
  core_.on("GET /v1/mcp/providers", {test_support::not_running()});
  open_page();
  EXPECT_FALSE(texts_in("mcp-error").isEmpty());
  EXPECT_TRUE(texts_in("mcp-list").contains("还没有 MCP 服务"));
}

TEST_F(McpPage, SwitchingSendsTheOppositeAndOneRequestPerChange) {
  list({{"unset", std::nullopt}, {"off", false}});
  core_.ok("GET /v1/mcp/providers/unset/tools", tools_body({}));
  core_.ok("PUT /v1/mcp/providers/unset/enabled", R"({"ok":true})");
  core_.ok("PUT /v1/mcp/providers/off/enabled", R"({"ok":true})");
  open_page();
  EXPECT_TRUE(toggle(0)->on());
  click(toggle(0));
  click(toggle(0));
  EXPECT_TRUE(toggle(0)->inert()) << "inert while the change runs";
  EXPECT_TRUE(button("mcp-add")->el().is_disabled());
  settle();
  EXPECT_EQ(bodies("PUT /v1/mcp/providers/unset/enabled"),
            (std::vector<std::optional<std::string>>{R"({"enabled":false})"}));
  click(toggle(1));
  settle();
  EXPECT_EQ(bodies("PUT /v1/mcp/providers/off/enabled"),
            (std::vector<std::optional<std::string>>{R"({"enabled":true})"}));
  EXPECT_EQ(toasts(), (std::vector<test_support::UiDriver::ShownToast>{
                          {"已停用 unset，配置保留在本机", ToastKind::Info},
                          {"已启用 off", ToastKind::Success}}));
  EXPECT_EQ(core_.sent_to("GET /v1/mcp/providers").size(), 3u) << "each change reloads";
}

TEST_F(McpPage, AFailedSwitchShowsTheErrorAndChangesNothingElse) {
  list({{"a", false}});
  core_.on("PUT /v1/mcp/providers/a/enabled", {test_support::not_running()});
  open_page();
  click(toggle(0));
  settle();
  EXPECT_FALSE(texts_in("mcp-error").isEmpty());
  EXPECT_FALSE(toggle(0)->on());
  EXPECT_FALSE(toggle(0)->inert());
  EXPECT_EQ(core_.sent_to("GET /v1/mcp/providers").size(), 1u);
  EXPECT_TRUE(toasts().empty());
}

TEST_F(McpPage, AtTheLimitAnExplicitlyOffServiceCannotBeSwitchedOn) {
  std::vector<Svc> services;
  services.push_back({"off", false});
  services.push_back({"unset", std::nullopt});
  for (int i = 0; i < 31; ++i) services.push_back({"s" + std::to_string(i)});
  list(services);
  core_.on_any({test_support::ok_reply(tools_body({}))});
  core_.ok("PUT /v1/mcp/providers/unset/enabled", R"({"ok":true})");
  open_page();
  EXPECT_EQ(texts_in("mcp-limit"), "已达到同时启用 32 个的上限，要启用别的服务请先停用一个。");
  EXPECT_TRUE(toggle(0)->inert());
  click(toggle(0));
  EXPECT_FALSE(page_->busy());
  EXPECT_FALSE(toggle(1)->inert());
  click(toggle(1));
  settle();
  EXPECT_EQ(bodies("PUT /v1/mcp/providers/unset/enabled"),
            (std::vector<std::optional<std::string>>{R"({"enabled":false})"}));

  // One fewer enabled: every switch works.
  services.pop_back();
  list(services);
  page_->reload();
  settle();
  EXPECT_EQ(find("mcp-limit"), nullptr);
  EXPECT_FALSE(toggle(0)->inert());
}

TEST_F(McpPage, DeletingAsksByNameToastsTheIdAndClosesItsPanel) {
  list({{"a/b", true, "", "none", {}, {}, "斜杠服务"}, {"c"}});
  core_.on_any({test_support::ok_reply(tools_body({"t"}))});
  core_.ok("DELETE /v1/mcp/providers/a%2Fb", R"({"ok":true})");
  open_page();
  click(find("mcp-tools-0"));
  settle();
  ASSERT_EQ(page_->expanded_id(), "a/b");
  click("mcp-del-0");
  const auto asked = answer_prompt(true);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->title, "删除 MCP 服务");
  EXPECT_EQ(asked->body,
            "删除 MCP 服务「斜杠服务」？\n\n配置会被删掉，只想暂时不用的话可以改为停用。");
  EXPECT_EQ(asked->label, "删除");
  EXPECT_TRUE(asked->danger);
  EXPECT_TRUE(page_->busy());
  list({{"c"}});
  settle();
  EXPECT_EQ(core_.sent_to("DELETE /v1/mcp/providers/a%2Fb").size(), 1u);
  EXPECT_FALSE(page_->expanded_id().has_value());
  EXPECT_FALSE(ToolListCache::get("a/b").has_value());
  EXPECT_EQ(toasts().back(),
            (test_support::UiDriver::ShownToast{"已删除 a/b", ToastKind::Success}));
  EXPECT_EQ(page_->services()->size(), 1u);
}

TEST_F(McpPage, ARefusedQuestionDeletesNothing) {
  list({{"a"}});
  core_.on_any({test_support::ok_reply(tools_body({}))});
  open_page();
  click("mcp-del-0");
  answer_prompt(false);
  settle();
  EXPECT_TRUE(core_.sent_to("DELETE /v1/mcp/providers/a").empty());
  EXPECT_FALSE(page_->busy());
}

TEST_F(McpPage, CopiesEachServiceAsConfigurationWithEmptyValues) {
  Svc local{"fs"};
  Svc with_env{"gh", true, "", "none", {"TOKEN", "HOST", "TOKEN"}, {"-y", "pkg"}};
  Svc remote{"web", true, "https://mcp.example/mcp"};
  api::Json listed =
      api::Json::array({local.json(), with_env.json(), remote.json(), remote.json()});
  listed[3]["id"] = "web-keys";
  listed[3]["remote"]["headers"] = {"Authorization", "X-API-Key"};
  core_.ok("GET /v1/mcp/providers", listed.dump());
  core_.on_any({test_support::ok_reply(tools_body({}))});
  open_page();
  const struct {
    int n;
    const char* golden;
  } cases[] = {
      {0,
       "{\n  \"mcpServers\": {\n    \"fs\": {\n      \"command\": \"/usr/bin/fs\",\n      "
       "\"args\": []\n    }\n  }\n}"},
      {1,
       "{\n  \"mcpServers\": {\n    \"gh\": {\n      \"command\": \"/usr/bin/gh\",\n      "
       "\"args\": [\n        \"-y\",\n        \"pkg\"\n      ],\n      \"env\": {\n        "
       "\"TOKEN\": \"\",\n        \"HOST\": \"\"\n      }\n    }\n  }\n}"},
      {2,
       "{\n  \"mcpServers\": {\n    \"web\": {\n      \"url\": \"https://mcp.example/mcp\"\n    "
       "}\n  }\n}"},
      {3,
       "{\n  \"mcpServers\": {\n    \"web-keys\": {\n      \"url\": \"https://mcp.example/mcp\",\n"
       "      \"headers\": {\n        \"Authorization\": \"\",\n        \"X-API-Key\": \"\"\n"
       "      }\n    }\n  }\n}"},
  };
  for (const auto& c : cases) {
    click(QString("mcp-copy-%1").arg(c.n));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.golden) << c.n;
  }
  EXPECT_EQ(toasts().back(),
            (test_support::UiDriver::ShownToast{"已复制 JSON 配置（可粘贴到别的 MCP 客户端）",
                                                ToastKind::Success}));
}

TEST_F(McpPage, SearchAndPagesOfTen) {
  std::vector<Svc> services;
  for (int i = 0; i < 10; ++i) services.push_back({"svc" + std::to_string(i), false});
  list(services);
  open_page();
  EXPECT_FALSE(find("mcp-search")->isVisibleTo(&window_)) << "ten services need no search";
  EXPECT_FALSE(find("mcp-pager")->isVisibleTo(&window_));

  services.push_back({"github-work", false});
  services.push_back({"work", false, "https://GitHub.example/mcp"});
  services.push_back({"other", false, "", "none", {}, {"github", "work"}});
  list(services);
  page_->reload();
  settle();
  EXPECT_TRUE(find("mcp-search")->isVisibleTo(&window_));
  EXPECT_TRUE(find("mcp-pager")->isVisibleTo(&window_));
  click("mcp-pager-next");
  settle();
  EXPECT_EQ(page_->page(), 1u);
  EXPECT_EQ(texts_in("mcp-2").contains("other"), true);
  EXPECT_EQ(find("mcp-3"), nullptr);

  type("mcp-search", "  GitHub \t work ");
  settle();
  EXPECT_EQ(page_->page(), 0u);
  EXPECT_TRUE(texts_in("mcp-0").contains("github-work"));
  EXPECT_TRUE(texts_in("mcp-1").contains("work"));
  EXPECT_EQ(find("mcp-2"), nullptr) << "arguments are not searched";
  EXPECT_FALSE(find("mcp-pager")->isVisibleTo(&window_));

  find<QLineEdit>("mcp-search")->setText("nothing-like-it");
  settle();
  EXPECT_TRUE(texts_in("mcp-list").contains("没有匹配的服务"));
}

TEST_F(McpPage, APageBeyondAShorterListShowsTheLastOne) {
  std::vector<Svc> services;
  for (int i = 0; i < 25; ++i) services.push_back({"s" + std::to_string(100 + i), false});
  list(services);
  open_page();
  click("mcp-pager-next");
  click("mcp-pager-next");
  settle();
  ASSERT_EQ(page_->page(), 2u);
  services.resize(15);
  list(services);
  page_->reload();
  settle();
  EXPECT_EQ(page_->page(), 2u) << "the stored page is not clamped";
  EXPECT_TRUE(texts_in("mcp-0").contains("s110"));
  click("mcp-pager-prev");
  settle();
  EXPECT_EQ(page_->page(), 0u);
}

TEST_F(McpPage, ASearchBoxThatHoldsAQueryStaysWhenTheListShrinksToTen) {
  std::vector<Svc> services;
  for (int i = 0; i < 9; ++i) services.push_back({"svc" + std::to_string(i), false});
  services.push_back({"git-a", false});
  services.push_back({"git-b", false});
  list(services);
  open_page();
  type("mcp-search", "git");
  settle();
  ASSERT_TRUE(texts_in("mcp-1").contains("git-b"));

  services.pop_back();
  list(services);
  page_->reload();
  settle();
  EXPECT_TRUE(find("mcp-search")->isVisibleTo(&window_)) << "the query is still shown";
  EXPECT_TRUE(texts_in("mcp-0").contains("git-a"));
  EXPECT_EQ(find("mcp-1"), nullptr);

  find<QLineEdit>("mcp-search")->clear();
  settle();
  EXPECT_FALSE(find("mcp-search")->isVisibleTo(&window_)) << "an empty box goes with ten services";
  EXPECT_NE(find("mcp-9"), nullptr) << "every service is listed again";
}

}  // namespace
