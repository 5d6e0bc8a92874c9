// The about tab's export against the development core, which selects the package with the
// platform's "open" tool and says whether that worked.
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <filesystem>
#include <memory>

#include "support/dev_core_ui_test.hpp"
#include "support/fake_store_links.hpp"
#include "support/scoped_env.hpp"
#include "support/stand_in_log.hpp"
#include "ui/pages/settings/about_section.hpp"
#include "ui/pages/settings/settings.hpp"
#include "ui/state/store.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/state/store_links.hpp"

namespace {

using halvane::ui::pages::settings::AboutSection;
using halvane::ui::pages::settings::Settings;
using halvane::ui::state::PrefsFile;
using halvane::ui::state::SettingsTab;
using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;
using halvane::ui::state::ToastKind;

namespace fs = std::filesystem;

// Runs the settings page on a Store linked to a started development core. A test sets up its call
// log and environment, then calls open_tab(), and puts its marker text on the clipboard last.
class AboutAgainstDevCore : public test_support::DevCoreUiTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(DevCoreUiTest::SetUp()); }
  void TearDown() override {
    // The page was built on the installed Store, so it goes first; the other order would leave its
    // widgets referring to a Store that is gone.
    page_.reset();
    StoreHandle::reset();
  }

  // The tab on a core started now, with the diagnostics loaded.
  void open_tab() {
    ASSERT_NO_FATAL_FAILURE(start());
    StoreHandle::install(
        std::make_unique<Store>(PrefsFile(data_dir_ / "desktop-ui.json"),
                                test_support::without_update_service(
                                    halvane::ui::state::production_store_links(data_dir_))));
    store_ = &StoreHandle::get();
    store_->open_settings(SettingsTab::About);
    page_ = std::make_unique<Settings>(*store_);
    page_->resize(1000, 1400);
    page_->show();
    // The export button's appearance marks the end of the load; on a timeout the section's own
    // load error is printed with the failure.
    ASSERT_TRUE(wait_for([&] { return page_->findChild<QWidget*>("export-diag") != nullptr; }))
        << page_->findChild<AboutSection*>()->load_error();
  }
  // Exports and waits for the toast.
  QString export_package() {
    QWidget* button = page_->findChild<QWidget*>("export-diag");
    if (!button) return {};
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // Any toast ends the wait, an error one too, which the kind check then reports. A timeout
    // returns an empty string, so the caller's text comparison fails.
    if (!wait_for([&] { return !store_->state().toasts.empty(); })) return {};
    EXPECT_EQ(store_->state().toasts.back().kind, ToastKind::Success);
    return store_->state().toasts.back().text;
  }
  // The one package the core wrote.
  fs::path package() const {
    // A count other than one is recorded without ending the test, so an empty folder has to yield
    // an empty path here instead of a read of a missing element.
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(data_dir_ / "diagnostics")) {
      found.push_back(entry.path());
    }
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? fs::path() : found.front();
  }

  Store* store_ = nullptr;
  std::unique_ptr<Settings> page_;
};

TEST_F(AboutAgainstDevCore, ARevealedPackageLeavesTheClipboardAlone) {
  test_support::StandInLog calls(home_.path());
  ASSERT_NO_FATAL_FAILURE(open_tab());
  QGuiApplication::clipboard()->setText("before");
  EXPECT_EQ(export_package(), "诊断包已生成，已在访达中选中");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  // With -R, open selects the file in Finder instead of opening it.
  EXPECT_EQ(calls.args_of("open"),
            (std::vector<std::vector<std::string>>{{"-R", package().string()}}));
}

TEST_F(AboutAgainstDevCore, WhenOpenFailsThePathIsCopied) {
  test_support::StandInLog calls(home_.path());
  // In place before open_tab() starts the core, and kept until the test ends.
  const test_support::ScopedEnv open_fails("HALVANE_OPEN_EXIT", "1");
  ASSERT_NO_FATAL_FAILURE(open_tab());
  QGuiApplication::clipboard()->setText("before");
  EXPECT_EQ(export_package(), "诊断包已生成，路径已复制");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(package().string()));
  // The reveal is tried once and not repeated after it fails.
  EXPECT_EQ(calls.args_of("open").size(), 1u);
}

}  // namespace
