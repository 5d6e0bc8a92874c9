// The MCP page and form against the development core: a small stdio MCP server saved through
// the form and checked, and a remote service's OAuth login approved on the core's own page.
#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <fstream>
#include <functional>

#include "api/diagnostics.hpp"
#include "api/mcp.hpp"
#include "api/token.hpp"
#include "support/data_home.hpp"
#include "support/dev_core.hpp"
#include "support/fixture_home.hpp"
#include "support/private_network.hpp"
#include "support/ui_runtime.hpp"
#include "support/web_page.hpp"
#include "ui/pages/mcp/mcp.hpp"
#include "ui/pages/mcp/mcp_form.hpp"
#include "ui/pages/mcp/tool_list_cache.hpp"
#include "ui/runtime.hpp"
#include "ui/state/store.hpp"
#include "ui/state/store_handle.hpp"

namespace {

using halvane::ui::pages::mcp::Mcp;
using halvane::ui::pages::mcp::McpForm;
using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A local MCP server in shell with two tools.
constexpr const char* kScript = R"(#!/bin/sh
while IFS= read -r line; do
  case "$line" in
    *'"method":"initialize"'*)
      printf '%s\n' '{"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-06-18","capabilities":{"tools":{}},"serverInfo":{"name":"script"}}}' ;;
    *'"method":"tools/list"'*)
      printf '%s\n' '{"jsonrpc":"2.0","id":2,"result":{"tools":[{"name":"where","description":"here"},{"name":"greet","title":"hello"}]}}' ;;
  esac
done
)";

class McpAgainstDevCore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::enter_private_network());
    test_support::qt_app();
    runtime_ = halvane::ui::make_production_runtime();
    core_ = std::make_unique<test_support::DevCore>(data_dir_);
    ASSERT_TRUE(core_->ready());
    api::forget_local_api_token();
    StoreHandle::install(
        std::make_unique<Store>(halvane::ui::state::PrefsFile(data_dir_ / "desktop-ui.json")));
    halvane::ui::pages::mcp::ToolListCache::clear();
  }
  void TearDown() override {
    page_.reset();
    StoreHandle::reset();
  }

  std::string script() {
    const auto path = home_.path() / "mcp-script";
    std::ofstream(path) << kScript;
    ::chmod(path.c_str(), 0755);
    return path.string();
  }

  void open_page() {
    page_ = std::make_unique<Mcp>(StoreHandle::get());
    page_->resize(1000, 800);
    page_->show();
  }

  static bool wait_for(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
      if (Clock::now() > deadline) return false;
      QTest::qWait(50);
    }
    return true;
  }

  QString badge(int n) const {
    auto* badge = page_->findChild<QWidget*>(QString("mcp-tools-%1").arg(n));
    if (!badge) return {};
    auto* label = badge->findChild<QLabel*>();
    return label ? label->text() : QString();
  }
  std::vector<api::Json> recorded(const std::string& method, const std::string& path_end) const {
    std::vector<api::Json> out;
    std::ifstream file(data_dir_ / "devcore-requests.jsonl");
    for (std::string line; std::getline(file, line);) {
      auto entry = api::parse_json(line);
      if (entry.value("method", "") == method && entry.value("path", "").ends_with(path_end)) {
        out.push_back(std::move(entry));
      }
    }
    return out;
  }
  const auto& toasts() const { return StoreHandle::get().state().toasts; }

  test_support::FixtureHome home_;
  test_support::ScopedDataHome data_home_{home_.path()};
  std::filesystem::path data_dir_ = data_home_.data_dir();
  std::unique_ptr<halvane::ui::Runtime> runtime_;
  std::unique_ptr<test_support::DevCore> core_;
  std::unique_ptr<Mcp> page_;
};

TEST_F(McpAgainstDevCore, ALocalServiceSavedThroughTheFormShowsItsTools) {
  open_page();
  ASSERT_TRUE(wait_for([&] { return page_->services().has_value(); }));
  page_->open_form(std::nullopt);
  auto* form = qobject_cast<McpForm*>(StoreHandle::get().state().modal.data());
  ASSERT_NE(form, nullptr);
  form->findChild<QLineEdit*>("mcp-id")->setText("script");
  form->findChild<QLineEdit*>("mcp-name")->setText("脚本");
  form->findChild<QLineEdit*>("mcp-executable")->setText(QString::fromStdString(script()));
  form->add_row(halvane::ui::pages::mcp::RowKind::Env, "GREETING", false);
  form->save();
  ASSERT_TRUE(wait_for([&] { return StoreHandle::get().state().modal.isNull(); }));
  ASSERT_FALSE(toasts().empty());
  EXPECT_EQ(toasts().back().text, "已保存 script，修改已生效");

  const auto saves = recorded("POST", "/v1/mcp/providers");
  ASSERT_EQ(saves.size(), 1u);
  std::vector<std::string> keys;
  for (const auto& [key, value] : saves[0]["body"].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "executable", "args", "cwd", "enabled",
                                            "env_keys", "env"}));
  EXPECT_TRUE(wait_for([&] { return badge(0) == "2 个工具"; })) << badge(0).toStdString();
}

TEST_F(McpAgainstDevCore, ThreeEnabledServicesAreCheckedInListOrder) {
  for (const char* id : {"one", "two", "three"}) {
    api::McpProvider service;
    service.id = id;
    service.executable = script();
    ASSERT_TRUE(api::save_mcp_provider(service, true, std::nullopt));
  }
  open_page();
  ASSERT_TRUE(wait_for([&] { return badge(2) == "2 个工具"; })) << badge(2).toStdString();
  std::vector<std::string> order;
  for (const auto& call : recorded("GET", "/tools")) order.push_back(call.value("path", ""));
  EXPECT_EQ(order,
            (std::vector<std::string>{"/v1/mcp/providers/one/tools", "/v1/mcp/providers/two/tools",
                                      "/v1/mcp/providers/three/tools"}));
}

TEST_F(McpAgainstDevCore, AnOAuthServiceLogsInOnTheLocalPage) {
  const std::string gateway = api::get_diagnostics().value().gateway_url;
  api::RemoteSave remote{"remote", "远程", gateway + "/mcp/oauth", true, {}, "oauth", {}, {}};
  ASSERT_TRUE(api::save_remote_mcp(remote));
  open_page();
  ASSERT_TRUE(wait_for([&] { return badge(0) == "需要登录"; })) << badge(0).toStdString();
  page_->start_login("remote");
  ASSERT_TRUE(wait_for(
      [&] { return page_->pending_login() && !page_->pending_login()->auth_url.empty(); }));
  auto* banner = page_->findChild<QWidget*>("mcp-login-banner");
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->findChild<QLabel*>()->text(),
            "正在等待你在浏览器里完成「remote」的授权…授权完成后会自动继续。");
  const std::string auth_url = page_->pending_login()->auth_url;
  const auto consent = test_support::open_page(auth_url);
  ASSERT_TRUE(consent && consent->status == 200);
  const auto approved = test_support::submit_form(
      gateway + "/oauth/authorize",
      {{"request", auth_url.substr(auth_url.find("request=") + 8)}, {"decision", "approve"}});
  ASSERT_TRUE(approved && approved->status == 200);
  ASSERT_TRUE(wait_for([&] { return !page_->pending_login().has_value(); }));
  EXPECT_EQ(toasts().back().text, "已登录 remote，正在检测工具…");
  EXPECT_TRUE(wait_for([&] { return badge(0).endsWith("个工具"); })) << badge(0).toStdString();
}

TEST_F(McpAgainstDevCore, AServiceWhoseIdHoldsASlashIsDeleted) {
  api::McpProvider service;
  service.id = "a/b";
  service.executable = script();
  ASSERT_TRUE(api::save_mcp_provider(service, false, std::nullopt));
  open_page();
  ASSERT_TRUE(wait_for([&] { return page_->services() && page_->services()->size() == 1; }));
  page_->on_delete_click(page_->services()->front());
  ASSERT_TRUE(StoreHandle::get().state().confirm.has_value());
  StoreHandle::get().answer_confirm_yes();
  ASSERT_TRUE(wait_for([&] { return page_->services() && page_->services()->empty(); }));
  EXPECT_EQ(toasts().back().text, "已删除 a/b");
  EXPECT_TRUE(page_->error_text().empty());
  EXPECT_TRUE(api::list_mcp_providers().value().empty());
}

}  // namespace
