#include "ui/shell/app_menu.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "support/fixture_home.hpp"
#include "support/ui_runtime.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/style/theme.hpp"

namespace {

using namespace halvane::ui;

class AppMenuTest : public ::testing::Test {
 protected:
  AppMenuTest() {
    state::StoreHandle::install(
        std::make_unique<state::Store>(state::PrefsFile(home_.path() / "desktop-ui.json")));
    shell::install_app_menu(&window_);
  }
  ~AppMenuTest() override { state::StoreHandle::reset(); }

  QAction* action(const QString& text) {
    for (QAction* a : window_.findChildren<QAction*>()) {
      if (a->text() == text) return a;
    }
    return nullptr;
  }

  test_support::FixtureHome home_;
  test_support::TestRuntime rt_;
  QMainWindow window_;
};

// Each menu with its items in order; "-" is a rule.
std::vector<std::pair<QString, QStringList>> menus(QMainWindow& window) {
  std::vector<std::pair<QString, QStringList>> out;
  for (QAction* top : window.menuBar()->actions()) {
    QStringList items;
    for (QAction* item : top->menu()->actions()) {
      items << (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    out.emplace_back(top->text(), items);
  }
  return out;
}

TEST_F(AppMenuTest, MenusAndKeysWithoutTheMacOnlyItems) {
  const std::vector<std::pair<QString, QStringList>> expected = {
      {"Halvane", {"关于 Halvane", "-", "设置…", "-", "隐藏 Halvane", "-", "退出界面"}},
      {"编辑", {"撤销", "重做", "-", "剪切", "拷贝", "粘贴", "全选"}},
      {"窗口", {"最小化", "关闭窗口"}},
  };
  EXPECT_EQ(menus(window_), expected);
  const std::pair<const char*, QKeySequence> keys[] = {
      {"退出界面", QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {"关闭窗口", QKeySequence(Qt::CTRL | Qt::Key_W)},
      {"设置…", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
      {"隐藏 Halvane", QKeySequence(Qt::CTRL | Qt::Key_H)},
      {"最小化", QKeySequence(Qt::CTRL | Qt::Key_M)},
  };
  for (const auto& [text, key] : keys) {
    QAction* a = action(QString::fromUtf8(text));
    ASSERT_NE(a, nullptr) << text;
    EXPECT_EQ(a->shortcut(), key) << text;
    EXPECT_EQ(a->shortcutContext(), Qt::ApplicationShortcut) << text;
  }
}

// On macOS the roles put the application menu's items into the one system application menu;
// every other item keeps its place whatever its text.
TEST_F(AppMenuTest, EveryActionCarriesItsMenuRole) {
  const std::pair<const char*, QAction::MenuRole> roles[] = {
      {"关于 Halvane", QAction::AboutRole},
      {"设置…", QAction::PreferencesRole},
      {"隐藏 Halvane", QAction::ApplicationSpecificRole},
      {"退出界面", QAction::QuitRole},
      {"撤销", QAction::NoRole},
      {"全选", QAction::NoRole},
      {"最小化", QAction::NoRole},
      {"关闭窗口", QAction::NoRole},
  };
  for (const auto& [text, role] : roles) {
    QAction* a = action(QString::fromUtf8(text));
    ASSERT_NE(a, nullptr) << text;
    EXPECT_EQ(a->menuRole(), role) << text;
  }
}

TEST_F(AppMenuTest, SettingsAndAboutWaitForSignInAndRegistration) {
  const state::Store& store = state::StoreHandle::get();
  action(QStringLiteral("设置…"))->trigger();
  action(QStringLiteral("关于 Halvane"))->trigger();
  EXPECT_EQ(store.state().page, state::PageKind::Home);
  EXPECT_EQ(store.state().settings_tab, state::SettingsTab::Account);
}

// Where the menu bar sits inside the window, it is painted in the theme's colours.
TEST_F(AppMenuTest, TheMenuBarTakesTheTheme) {
  window_.resize(480, 320);
  for (const bool dark : {true, false}) {
    style::apply_appearance(&window_, dark ? style::ThemeMode::Dark : style::ThemeMode::Light);
    window_.show();
    test_support::process_ui_events();
    const QImage bar = window_.menuBar()->grab().toImage();
    const QColor background = bar.pixelColor(bar.width() - 4, bar.height() / 2);
    EXPECT_EQ(background.lightness() < 128, dark) << background.name().toStdString();
    EXPECT_EQ(background, style::to_qcolor(style::pal()[style::Role::panel]))
        << background.name().toStdString();
  }
}

}  // namespace
