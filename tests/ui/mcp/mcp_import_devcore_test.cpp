// The import modal against the development core: configuration pasted from the clipboard, and
// an import whose second service the core refuses while the third is saved without a login.
#include <sys/stat.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <fstream>

#include "api/diagnostics.hpp"
#include "api/json.hpp"
#include "api/mcp.hpp"
#include "support/dev_core_ui_test.hpp"
#include "ui/pages/mcp/import_modal.hpp"
#include "ui/pages/mcp/mcp.hpp"
#include "ui/pages/mcp/tool_list_cache.hpp"
#include "ui/shell/shell.hpp"
#include "ui/state/store.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/elided_label.hpp"

namespace {

using halvane::ui::pages::mcp::Mcp;
using halvane::ui::pages::mcp::McpImport;
using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;

// Runs the import modal against a started development core, so parsing, probing, saving and
// reloading all take their real path. SetUp starts the core and then installs a fresh store;
// open_import() builds the page on that store, waits for its service list and opens the modal.
// Because the work is asynchronous, tests poll with wait_for() until the interface shows the
// result. What was sent is read back from the request log the core writes in the data directory,
// in the order of its lines.
class ImportAgainstDevCore : public test_support::DevCoreUiTest {
 protected:
  // The base set-up and the core come first, and a fatal failure in either ends SetUp here.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DevCoreUiTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(start());
    StoreHandle::install(
        std::make_unique<Store>(halvane::ui::state::PrefsFile(data_dir_ / "desktop-ui.json")));
    // The cache is reached without an instance and outlives a test, so entries from an earlier one
    // are dropped.
    halvane::ui::pages::mcp::ToolListCache::clear();
    script_ = (home_.path() / "mcp-script").string();
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it is made executable. Imported commands need a program that exists.
    std::ofstream(script_) << "#!/bin/sh\nexit 0\n";
    ::chmod(script_.c_str(), 0755);
  }
  void TearDown() override {
    // The modal and the page go before the store they use. Deleting is harmless when the modal has
    // already closed, as the pointer is then null.
    delete store().state().modal.data();
    page_.reset();
    StoreHandle::reset();
  }

  Store& store() const { return StoreHandle::get(); }
  McpImport* open_import() {
    page_ = std::make_unique<Mcp>(store());
    page_->resize(1000, 800);
    page_->show();
    // The modal marks existing services from this list, so it must have arrived first. EXPECT is
    // used because ASSERT cannot return from a function that gives a value.
    EXPECT_TRUE(wait_for([&] { return page_->services().has_value(); }));
    page_->open_import();
    auto* modal = qobject_cast<McpImport*>(store().state().modal.data());
    if (modal) {
      modal->resize(900, 800);
      modal->show();
    }
    return modal;
  }
  // Null if the modal is closed or has no such child, so it can be polled while rows are still to
  // appear.
  QWidget* in_modal(const QString& id) const {
    return store().state().modal ? store().state().modal->findChild<QWidget*>(id) : nullptr;
  }
  QString row_text(int n) const {
    QStringList texts;
    if (QWidget* row = in_modal(QString("imp-row-%1").arg(n))) {
      for (auto* label : row->findChildren<QLabel*>()) texts << label->text();
    }
    return texts.join("|");
  }
  // Needs an open modal, as the button is used without a null check.
  QString go_label() const {
    return static_cast<widgets::Button*>(in_modal("imp-go"))->el().label();
  }
  std::vector<api::Json> recorded(const std::string& method, const std::string& path) const {
    std::vector<api::Json> out;
    // The log holds one JSON object per line; entries for other routes are skipped and the rest
    // keep their order.
    std::ifstream file(data_dir_ / "devcore-requests.jsonl");
    for (std::string line; std::getline(file, line);) {
      auto entry = api::parse_json(line);
      if (entry.value("method", "") == method && entry.value("path", "") == path) {
        out.push_back(entry["body"]);
      }
    }
    return out;
  }
  std::vector<std::string> listed_ids() const {
    std::vector<std::string> ids;
    for (const auto& s : page_->services().value_or(std::vector<api::McpProvider>{})) {
      ids.push_back(s.id);
    }
    return ids;
  }

  std::string script_;
  std::unique_ptr<Mcp> page_;
};

TEST_F(ImportAgainstDevCore, APastedConfigurationMarksTheExistingService) {
  api::McpProvider github;
  github.id = "github";
  github.executable = script_;
  // Saved before the page is built, so the page's first list already contains it.
  ASSERT_TRUE(api::save_mcp_provider(github, true, std::nullopt));
  QGuiApplication::clipboard()->setText(QString::fromStdString(
      R"({"mcpServers":{"github":{"command":")" + script_ + R"("},"fs":{"command":")" + script_ +
      R"(","args":["--root","/data"]}}})"));
  ASSERT_NE(open_import(), nullptr);
  QTest::mouseClick(in_modal("imp-paste"), Qt::LeftButton);
  ASSERT_TRUE(wait_for([&] { return in_modal("imp-row-1") != nullptr; }));
  EXPECT_TRUE(row_text(0).contains("已存在 · 将覆盖")) << row_text(0).toStdString();
  // A service that would be overwritten starts unticked and a new one ticked, which is why the
  // button counts one of the two.
  EXPECT_FALSE(in_modal("imp-row-0")->findChild<widgets::CheckMark*>()->isChecked());
  EXPECT_TRUE(in_modal("imp-row-1")->findChild<widgets::CheckMark*>()->isChecked());
  // The label may paint a shortened text, so the full one is compared.
  EXPECT_EQ(in_modal("imp-row-1")->findChild<widgets::ElidedLabel*>("imp-summary")->full_text(),
            QString::fromStdString(script_ + " --root /data"));
  EXPECT_EQ(go_label(), "导入 1 个服务");
}

TEST_F(ImportAgainstDevCore, ARefusedServiceIsReportedAndTheOthersStaySaved) {
  McpImport* modal = open_import();
  ASSERT_NE(modal, nullptr);
  // The core refuses an address without a host; the third address answers no probe.
  modal->set_text(QString::fromStdString(R"({"mcpServers":{"one":{"command":")" + script_ +
                                         R"("},"bad":{"url":"https://"},)" +
                                         R"("three":{"url":"http://127.0.0.1:9/mcp"}}})"));
  test_support::process_ui_events();
  // The preview accepts an address without a host; the refusal comes from the core during the
  // import.
  EXPECT_EQ(go_label(), "导入 3 个服务");
  QTest::mouseClick(in_modal("imp-go"), Qt::LeftButton);
  EXPECT_TRUE(modal->importing());
  halvane::ui::shell::dismiss_on_escape(store());
  EXPECT_EQ(store().state().modal.data(), modal) << "Escape leaves a running import open";

  ASSERT_TRUE(wait_for([&] { return !modal->importing(); }));
  EXPECT_TRUE(modal->error_text().starts_with("1 个导入失败（其余 2 个已导入）：\nbad："))
      << modal->error_text();
  // The text must be longer than this prefix, which means a reason follows the service's name.
  EXPECT_GT(modal->error_text().size(),
            std::string("1 个导入失败（其余 2 个已导入）：\nbad：").size());
  EXPECT_EQ(store().state().modal.data(), modal);
  EXPECT_FALSE(store().state().modal_busy);
  // The page reloads although one service failed, and lists just the two that were saved.
  EXPECT_TRUE(wait_for([&] { return listed_ids() == std::vector<std::string>{"one", "three"}; }));

  const auto remote = recorded("POST", "/v1/mcp/remote");
  // The refused save is logged as well: entry 0 is "bad" and entry 1 is "three". "one" is a local
  // command and uses another route.
  ASSERT_EQ(remote.size(), 2u);
  EXPECT_EQ(remote[1]["id"], "three");
  EXPECT_EQ(remote[1]["auth"], "none");
  // Both addresses are probed, and the local command is not.
  EXPECT_EQ(recorded("POST", "/v1/mcp/remote/probe").size(), 2u);

  halvane::ui::shell::dismiss_on_escape(store());
  EXPECT_EQ(store().state().modal.data(), nullptr) << "once the import ended, Escape closes";
}

TEST_F(ImportAgainstDevCore, AnAddressWhoseProbeAsksForOAuthIsSavedToLogIn) {
  // The running core reports its own address, so the test needs no fixed port.
  const std::string gateway = api::get_diagnostics().value().gateway_url;
  McpImport* modal = open_import();
  ASSERT_NE(modal, nullptr);
  modal->set_text(
      QString::fromStdString("claude mcp add --transport http team " + gateway + "/mcp/oauth"));
  test_support::process_ui_events();
  QTest::mouseClick(in_modal("imp-go"), Qt::LeftButton);
  // An import without failures closes the modal by itself.
  ASSERT_TRUE(wait_for([&] { return store().state().modal.isNull(); }));
  const auto remote = recorded("POST", "/v1/mcp/remote");
  ASSERT_EQ(remote.size(), 1u);
  EXPECT_EQ(remote[0]["id"], "team");
  EXPECT_EQ(remote[0]["auth"], "oauth");
  EXPECT_EQ(store().state().toasts.back().text, "已导入 1 个 MCP 服务，正在检测工具…");
}

}  // namespace
