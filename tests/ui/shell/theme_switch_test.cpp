#include <gtest/gtest.h>

#include <QLabel>
#include <map>
#include <memory>
#include <string>

#include "api/activity.hpp"
#include "support/drawn_face.hpp"
#include "support/live_store.hpp"
#include "support/scripted_core.hpp"
#include "ui/shell/main_window.hpp"
#include "ui/style/font.hpp"

namespace {

using halvane::ui::shell::MainWindow;
using halvane::ui::state::PageKind;
using halvane::ui::state::SettingsTab;
using style::ThemeMode;

using namespace std::chrono_literals;

using Face = test_support::DrawnFace;

// Each visible label of the window by its place in the widget tree, with its text.
std::map<std::string, Face> label_faces(QWidget* window) {
  std::map<std::string, Face> faces;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty()) continue;
    std::string place = label->text().toStdString();
    for (QObject* at = label; at && at != window; at = at->parent()) {
      place = at->objectName().toStdString() + "/" + place;
    }
    faces[place] = test_support::drawn_face(*label);
  }
  return faces;
}

class ThemeSwitchTest : public test_support::LiveStoreTest {
 protected:
  ThemeSwitchTest() {
    core_->set_status(test_support::settled_status());
    api::PublicConfig config;
    config.announcement =
        api::Announcement{"这是本机的开发服务，账号和数据只保存在这台电脑上。", "info"};
    core_->set_public_config(config);
    start();
    window_ = std::make_unique<MainWindow>(*store_);
    window_->resize(1120, 760);
    window_->show();
    pass(0ms);
    pass(1000ms);
    pass(1000ms);
  }
  ~ThemeSwitchTest() override { window_.reset(); }

  void switch_theme_twice() {
    for (ThemeMode theme : {ThemeMode::Dark, ThemeMode::Light}) {
      store_->set_theme(theme);
      settle();
    }
  }

  void expect_faces_kept(const char* page) {
    const std::map<std::string, Face> before = label_faces(window_.get());
    ASSERT_FALSE(before.empty()) << page;
    for (const auto& [place, face] : before) {
      EXPECT_TRUE(face.family == style::ui_family() || face.family == style::mono_family())
          << page << ": " << place << " in " << face;
    }
    switch_theme_twice();
    const std::map<std::string, Face> after = label_faces(window_.get());
    for (const auto& [place, face] : before) {
      const auto it = after.find(place);
      if (it == after.end()) continue;
      EXPECT_EQ(it->second, face) << page << ": " << place;
    }
  }

  // The pages' own requests find no core.
  test_support::ScriptedCore pages_core_;
  std::unique_ptr<MainWindow> window_;
};

api::CallEvent failed_call(std::uint64_t rev = 5) {
  api::CallEvent c;
  c.id = 5;
  c.rev = rev;
  c.ts_ms = 1'700'000'000'000 - 180'000;
  c.kind = "shell";
  c.tool = "run_shell";
  c.summary = "npm run lint";
  c.args = R"({"command":"npm run lint"})";
  c.state = "error";
  c.message = "exit status " + std::to_string(rev);
  c.exit_code = 1;
  c.duration_ms = 3'400;
  return c;
}

// After a switch to dark and back, every label of the page is drawn as before: the development
// announcement, the home page's titles, a failed call's row and the about tab.
TEST_F(ThemeSwitchTest, ThemeSwitchKeepsEveryLabelsFont) {
  ASSERT_NE(find("ann-ok"), nullptr) << "the announcement banner shows";
  expect_faces_kept("home");

  api::CallPage page;
  page.epoch = 1;
  page.rev = 5;
  page.reset = true;
  page.events = {failed_call()};
  store_->apply_call_page(page);
  store_->select_page(PageKind::Activity);
  settle();
  ASSERT_NE(find("call-5"), nullptr);
  expect_faces_kept("activity");

  store_->open_settings(SettingsTab::About);
  settle();
  expect_faces_kept("about");
}

// The title of a failed call is in the monospace face at 12.5 px on every render, whatever the
// row takes in place (its note, its ink, its clock).
TEST_F(ThemeSwitchTest, ThemeSwitchFailedCallTitleStaysMonospace) {
  store_->select_page(PageKind::Activity);
  for (std::uint64_t rev = 5; rev <= 15; ++rev) {
    api::CallPage page;
    page.epoch = 1;
    page.rev = rev;
    page.events = {failed_call(rev)};
    // It ran first; its ink changes when it fails.
    if (rev == 5) page.events[0].state = "running";
    store_->apply_call_page(page);
    pass(1000ms);
    if (rev == 5) continue;
    const QWidget* title =
        find("call-5") ? find("call-5")->findChild<QWidget*>("call-title") : nullptr;
    ASSERT_NE(title, nullptr) << "render " << rev;
    EXPECT_EQ(test_support::drawn_face(*title), (Face{style::mono_family(), 13, QFont::Normal}))
        << "render " << rev;
  }
}

}  // namespace
