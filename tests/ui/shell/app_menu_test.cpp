/*
 * Checks the application's menu bar on a bare main window: its items and keys, the texts Qt looks
 * up for system items, what two items do before sign-in, and its colours. The fixture installs a
 * Store and then the menu, and each test reads the actions back from the window. No status is ever
 * applied to that Store, so it stays in its signed-out starting state throughout. Items are found
 * by their Chinese text, so a changed wording has to be changed here too.
 */
#include "ui/shell/app_menu.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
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
  // The Store comes first, so that the handle is filled by the time an item of the menu is
  // triggered.
  AppMenuTest() {
    state::StoreHandle::install(
        std::make_unique<state::Store>(state::PrefsFile(home_.path() / "desktop-ui.json")));
    shell::install_app_menu(&window_);
  }
  ~AppMenuTest() override { state::StoreHandle::reset(); }

  // Gives the first action at any depth below the window whose text matches exactly, or null, so
  // callers that may miss check it first.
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
    // Expects each entry of the bar to have a menu; a plain action there would give a null menu().
    for (QAction* item : top->menu()->actions()) {
      items << (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    out.emplace_back(top->text(), items);
  }
  return out;
}

TEST_F(AppMenuTest, MenusAndKeysWithoutTheMacOnlyItems) {
  // The whole structure is compared, so an added item, a changed order or a missing rule fails the
  // test.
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
    // With this context the keys work from any window of the application, not just the one that
    // holds the menu bar.
    EXPECT_EQ(a->shortcutContext(), Qt::ApplicationShortcut) << text;
  }
}

// Qt names the items of the macOS application menu itself, by these source texts, and fills in
// the application's name; the menu must read as ours. "Edit" stays untranslated: Qt adds items
// of its own to a menu titled with that word's translation.
TEST_F(AppMenuTest, ApplicationMenuTextsOfTheSystemItems) {
  const std::pair<const char*, const char*> texts[] = {
      {"About %1", "关于 Halvane"}, {"Preferences...", "设置…"}, {"Services", "服务"},
      {"Hide %1", "隐藏 Halvane"},  {"Hide Others", "隐藏其他"}, {"Show All", "全部显示"},
      {"Quit %1", "退出界面"},
  };
  for (const char* context : {"MAC_APPLICATION_MENU", "QMenuBar"}) {
    for (const auto& [source, expected] : texts) {
      // translate() returns the source text when it finds no translation, so a missing entry shows
      // up as English and fails. Each text has to be there in both contexts.
      const QString text = QCoreApplication::translate(context, source);
      // Only a text that still has %1 gets the name, since arg() warns when there is no place to
      // fill. 退出界面 carries no name and is compared as it is.
      const QString shown = text.contains(QLatin1String("%1")) ? text.arg("Halvane") : text;
      EXPECT_EQ(shown.toStdString(), expected) << context << " " << source;
    }
  }
  EXPECT_EQ(QCoreApplication::translate("QCocoaMenu", "Edit").toStdString(), "Edit");
}

TEST_F(AppMenuTest, SettingsAndAboutWaitForSignInAndRegistration) {
  const state::Store& store = state::StoreHandle::get();
  // Neither item may move a signed-out Store: the page stays Home and the tab stays Account.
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
    // Taken 4 pixels from the right edge at half height, to the right of the menu titles, so that
    // the colour is the bar's own and not a letter's.
    const QColor background = bar.pixelColor(bar.width() - 4, bar.height() / 2);
    // The comparison with the palette below would also pass if neither the palette nor the bar
    // changed. Asking for a dark and then a light colour makes one of the two rounds fail in that
    // case.
    EXPECT_EQ(background.lightness() < 128, dark) << background.name().toStdString();
    EXPECT_EQ(background, style::to_qcolor(style::pal()[style::Role::panel]))
        << background.name().toStdString();
  }
}

}  // namespace
