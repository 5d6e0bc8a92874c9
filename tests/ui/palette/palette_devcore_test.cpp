// The palette's projects as the development core lists them.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <chrono>
#include <fstream>
#include <functional>

#include "api/account.hpp"
#include "api/devices.hpp"
#include "api/projects.hpp"
#include "api/token.hpp"
#include "support/data_home.hpp"
#include "support/dev_core.hpp"
#include "support/fake_store_links.hpp"
#include "support/fixture_home.hpp"
#include "support/private_network.hpp"
#include "support/ui_runtime.hpp"
#include "ui/runtime.hpp"
#include "ui/shell/main_window.hpp"
#include "ui/shell/shell.hpp"
#include "ui/state/store.hpp"
#include "ui/state/store_links.hpp"

namespace {

using halvane::ui::state::PrefsFile;
using halvane::ui::state::Store;
using Clock = std::chrono::steady_clock;

// Waits in real time, as the production runtime is in use here. qWait keeps the event loop turning
// between checks, and the condition is tested before the deadline, so it is tried at least once.
bool wait_for(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    QTest::qWait(50);
  }
  return true;
}

// Prepares the account, the device and two projects through the API, then opens the window and
// reads the palette's widgets. The locals are destroyed in reverse order: the window before the
// Store it refers to, then the core, the runtime and the directories.
TEST(PaletteAgainstDevCore, BothProjectsAppearUnderProjectsAsPlainText) {
  test_support::FixtureHome home;
  ASSERT_TRUE(test_support::enter_private_network());
  test_support::ScopedDataHome data_home(home.path());
  const auto data_dir = data_home.data_dir();
  test_support::qt_app();
  auto runtime = halvane::ui::make_production_runtime();
  test_support::DevCore core(data_dir);
  ASSERT_TRUE(core.ready());
  api::forget_local_api_token();

  ASSERT_TRUE(api::register_account("palette@example.com", "correct-horse-7", std::nullopt));
  // This outbox serves one account, so the code on the last line is taken without looking at the
  // recipient.
  std::ifstream outbox(data_dir / "mail" / "outbox.jsonl");
  std::string line, code;
  while (std::getline(outbox, line)) code = api::Json::parse(line).value("code", "");
  ASSERT_TRUE(api::verify_email("palette@example.com", code));
  ASSERT_TRUE(api::register_device("这台电脑"));
  for (const char* name : {"app", "site"}) {
    std::filesystem::create_directories(home.path() / name);
    ASSERT_TRUE(api::add_project((home.path() / name).string()));
  }
  // Read before the rename: the first name is still good for the comparison at the end, while the
  // second is replaced by the literal below.
  const auto listed = api::list_projects();
  ASSERT_TRUE(listed && listed->projects.size() == 2);
  // A name that looks like markup shows whether a label would render it as bold text.
  ASSERT_TRUE(api::rename_project(listed->projects[1].id, "<b>x</b>"));

  Store store(
      PrefsFile(data_dir / "desktop-ui.json"),
      test_support::without_update_service(halvane::ui::state::production_store_links(data_dir)));
  halvane::ui::shell::MainWindow window(store);
  window.resize(1120, 760);
  window.show();
  // Waits for the new name and not just for two projects, and for the shell to have a page, since
  // the palette is opened from the shell.
  ASSERT_TRUE(wait_for(
      [&] {
        const auto& s = store.state();
        return window.shell()->page_kind() && s.projects && s.projects->size() == 2 &&
               s.projects->at(1).name == "<b>x</b>";
      },
      std::chrono::seconds(30)));
  QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
  // Lets pending events run before the palette is looked up.
  QTest::qWait(0);
  auto* palette = window.shell()->palette();
  ASSERT_NE(palette, nullptr);

  QStringList headings;
  for (auto* label : window.findChild<QWidget*>("palette-list")->findChildren<QLabel*>()) {
    // Headings are told from the other labels by having no object name; an entry's title is named
    // pal-title.
    if (label->objectName().isEmpty()) headings << label->text();
  }
  EXPECT_EQ(headings, (QStringList{"页面", "设置", "项目", "操作"}));
  std::vector<QString> projects;
  // Ten pages and tabs take the indexes 0 to 9, so the two projects are 10 and 11.
  for (int i = 10; i < 12; ++i) {
    auto* title = window.findChild<QWidget*>(QStringLiteral("pal-item-%1").arg(i))
                      ->findChild<QLabel*>("pal-title");
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    projects.push_back(title->text());
  }
  EXPECT_EQ(projects,
            (std::vector<QString>{QString::fromStdString(listed->projects[0].name), "<b>x</b>"}));
}

}  // namespace
