// The template catalogue over a scripted core: what each kind of template sends, the runtime
// and folder checks before it, the limit of enabled services, and the OAuth login after.
#include "ui/pages/mcp/mcp_templates.hpp"

#include <QLineEdit>

#include "import_fixture.hpp"
#include "ui/widgets/segmented_bar.hpp"

namespace {

using namespace mcp_test;
using halvane::ui::pages::mcp::McpTemplates;

class McpTemplatesTest : public ImportFixture {
 protected:
  McpTemplates* open_catalogue(const std::vector<Svc>& services) {
    list(services);
    core_.on_any({test_support::ok_reply(tools_body({}))});
    core_.ok(kSaveLocal, R"({"ok":true})");
    core_.ok(kSaveRemote, R"({"ok":true})");
    open_page();
    click("mcp-templates");
    return modal<McpTemplates>();
  }
  std::size_t list_loads() const { return core_.sent_to("GET /v1/mcp/providers").size(); }
};

TEST_F(McpTemplatesTest, MemoryCreatesItsFolderInTheHomeAndSendsThePath) {
  const auto home = home_.path() / "me";
  ::setenv("HOME", home.c_str(), 1);
  ASSERT_NE(open_catalogue({{"context7", true, "https://mcp.context7.com/mcp"}}), nullptr);
  EXPECT_TRUE(texts_in("tpl-context7").contains("已添加"));
  EXPECT_EQ(find("tpl-add-context7"), nullptr);
  EXPECT_TRUE(texts_in("tpl-github").contains("远程 · 需令牌"));
  EXPECT_TRUE(texts_in("tpl-linear").contains("远程 · 需登录"));
  EXPECT_TRUE(texts_in("tpl-fetch").contains("本机 · uv"));

  click("tpl-add-memory");
  EXPECT_EQ(button("tpl-add-memory")->el().label(), "添加中…");
  EXPECT_FALSE(button("tpl-add-time")->el().is_live());
  EXPECT_FALSE(button("tpl-form-github")->el().is_live());
  const std::size_t loads = list_loads();
  settle();
  EXPECT_TRUE(std::filesystem::is_directory(home / "Halvane"));
  const auto sent = bodies(kSaveLocal);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["executable"], bin("npx"));
  EXPECT_EQ(sent[0]["args"], api::Json({"-y", "@modelcontextprotocol/server-memory@2.0.0"}));
  EXPECT_EQ(sent[0]["env_keys"], api::Json({"MEMORY_FILE_PATH"}));
  EXPECT_EQ(sent[0]["env"]["MEMORY_FILE_PATH"], (home / "Halvane" / "memory.jsonl").string());
  EXPECT_EQ(toasts().back().first, "已添加 长期记忆（Memory），正在检测工具…");
  EXPECT_TRUE(texts_in("tpl-memory").contains("已添加"));
  EXPECT_NE(store().state().modal.data(), nullptr);
  EXPECT_GT(list_loads(), loads) << "the page reloads";

  ::setenv("USERPROFILE", (home_.path() / "profile").c_str(), 1);
  store().close_modal();
  open_catalogue({});
  click("tpl-add-memory");
  settle();
  EXPECT_TRUE(std::filesystem::is_directory(home_.path() / "profile" / "Halvane"));
}

TEST_F(McpTemplatesTest, WithoutAHomeFolderNothingIsCreatedOrSent) {
  ::unsetenv("HOME");
  ASSERT_NE(open_catalogue({}), nullptr);
  click("tpl-add-memory");
  settle();
  EXPECT_EQ(texts_in("tpl-error"),
            "添加 长期记忆（Memory） 失败：无法创建文件夹，请检查位置和权限后重试。");
  EXPECT_TRUE(core_.sent_to(kSaveLocal).empty());
  EXPECT_FALSE(std::filesystem::exists("/Halvane"));
  EXPECT_NE(log_text().find("MCP 模板:无法创建目录 /Halvane:"), std::string::npos) << log_text();
  EXPECT_TRUE(button("tpl-add-memory")->el().is_live());
}

TEST_F(McpTemplatesTest, AMissingRuntimeIsNamedAndNothingSent) {
  use_path({"npx"});
  ASSERT_NE(open_catalogue({}), nullptr);
  click("tpl-add-fetch");
  EXPECT_TRUE(texts_in("tpl-error").startsWith("这个服务需要 uv（Python 工具）。请先安装（"));
  use_path({});
  click("tpl-add-playwright");
  EXPECT_TRUE(texts_in("tpl-error").startsWith("这个服务需要 Node.js。请先安装（"));
  settle();
  EXPECT_TRUE(core_.sent_to(kSaveLocal).empty());
}

TEST_F(McpTemplatesTest, AnOAuthTemplateClosesAndLogsIn) {
  ASSERT_NE(open_catalogue({}), nullptr);
  core_.ok("POST /v1/mcp/remote/linear/login", R"({"auth_url":"https://mcp.linear.app/auth"})");
  click("tpl-add-linear");
  settle();
  const auto sent = bodies(kSaveRemote);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].dump(), api::Json({{"id", "linear"},
                                       {"name", "Linear"},
                                       {"url", "https://mcp.linear.app/mcp"},
                                       {"enabled", true},
                                       {"headers", api::Json::object()},
                                       {"auth", "oauth"},
                                       {"oauth_client_id", nullptr},
                                       {"oauth_client_secret", nullptr}})
                                .dump());
  EXPECT_EQ(store().state().modal.data(), nullptr);
  EXPECT_EQ(core_.sent_to("POST /v1/mcp/remote/linear/login").size(), 1u);
  EXPECT_EQ(toasts().front().first, "已添加 Linear，正在检测工具…");
}

TEST_F(McpTemplatesTest, ATokenTemplateOpensTheFilledForm) {
  ASSERT_NE(open_catalogue({}), nullptr);
  click("tpl-form-github");
  McpForm* f = form();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->is_remote());
  EXPECT_FALSE(f->oauth());
  EXPECT_EQ(find<QLineEdit>("mcp-id")->text(), "github");
  EXPECT_EQ(find<QLineEdit>("mcp-url")->text(), "https://api.githubcopilot.com/mcp/");
  const auto inputs = find("mcp-hdr-rows")->findChildren<QLineEdit*>();
  ASSERT_EQ(inputs.size(), 2);
  EXPECT_EQ(inputs[0]->text(), "Authorization");
  EXPECT_EQ(inputs[1]->placeholderText(), "Bearer xxx");
}

TEST_F(McpTemplatesTest, AtThirtyEnabledTwoAddsPassAndTheThirdIsRefused) {
  std::vector<Svc> services;
  for (int i = 0; i < 30; ++i) services.push_back({"s" + std::to_string(i)});
  services.push_back({"off", false});
  ASSERT_NE(open_catalogue(services), nullptr);
  click("tpl-add-context7");
  settle();
  click("tpl-add-deepwiki");
  settle();
  click("tpl-add-exa");
  settle();
  EXPECT_EQ(texts_in("tpl-error"), "已达到同时启用服务的上限，请先停用一个");
  std::vector<std::string> ids;
  for (const auto& body : bodies(kSaveRemote)) ids.push_back(body["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"context7", "deepwiki"}));
}

TEST_F(McpTemplatesTest, ARefusedSaveNamesTheTemplate) {
  ASSERT_NE(open_catalogue({}), nullptr);
  core_.on(kSaveRemote,
           {api::RawResponse{400, R"({"error":{"code":"bad","message":"地址不可用"}})"}});
  click("tpl-add-context7");
  settle();
  EXPECT_EQ(texts_in("tpl-error"), "添加 Context7 失败：地址不可用");
  EXPECT_TRUE(button("tpl-add-context7")->el().is_live());
  click("tpl-close");
  EXPECT_EQ(store().state().modal.data(), nullptr);
}

}  // namespace
