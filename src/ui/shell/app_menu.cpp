#include "ui/shell/app_menu.hpp"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QMetaObject>
#include <QTimer>

#include "ui/shell/app_menu_translator.hpp"
#include "ui/state/store_handle.hpp"

namespace halvane::ui::shell {
namespace {

using state::PageKind;
using state::SettingsTab;
using state::StoreHandle;

// The role places an action in the macOS application menu, or keeps it where it is (no guess
// from its text), so the bar shows one application menu whose Quit always quits.
QAction* add_action(QMenu* menu, const QString& text, const QKeySequence& keys,
                    std::function<void()> handler, QAction::MenuRole role = QAction::NoRole) {
  QAction* action = menu->addAction(text);
  action->setMenuRole(role);
  action->setShortcut(keys);
  action->setShortcutContext(Qt::ApplicationShortcut);
  QObject::connect(action, &QAction::triggered, std::move(handler));
  return action;
}

// The edit commands go to whichever text input has the focus.
void forward_to_focus(const char* slot) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus->metaObject()->indexOfMethod(QByteArray(slot) + "()") < 0) return;
  QMetaObject::invokeMethod(focus, slot);
}

// Closing and minimising happen after the current event, never inside it.
void with_active_window(void (*act)(QWidget*)) {
  QTimer::singleShot(0, [act] {
    if (QWidget* window = QApplication::activeWindow()) act(window);
  });
}

// On macOS Qt takes the about, settings and quit items into the system's application menu, which
// brings the Services submenu and the hide and show items itself, in the menu's order; items of
// ours for those would show twice. The menu left here is then empty and stays out of the bar.
void fill_app_menu(QMenu* menu) {
  add_action(
      menu, QStringLiteral("关于 Halvane"), {},
      [] { navigate_to(PageKind::Settings, SettingsTab::About); }, QAction::AboutRole);
  menu->addSeparator();
  add_action(
      menu, QStringLiteral("设置…"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
      [] { navigate_to(PageKind::Settings, std::nullopt); }, QAction::PreferencesRole);
  menu->addSeparator();
#ifndef __APPLE__
  // Without an application to hide, minimising every window stands in.
  add_action(menu, QStringLiteral("隐藏 Halvane"), QKeySequence(Qt::CTRL | Qt::Key_H), [] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible()) window->showMinimized();
    }
  });
  menu->addSeparator();
#endif
  add_action(
      menu, QStringLiteral("退出界面"), QKeySequence(Qt::CTRL | Qt::Key_Q),
      [] { QApplication::quit(); }, QAction::QuitRole);
}

void fill_edit_menu(QMenu* menu) {
  add_action(menu, QStringLiteral("撤销"), QKeySequence::Undo, [] { forward_to_focus("undo"); });
  add_action(menu, QStringLiteral("重做"), QKeySequence::Redo, [] { forward_to_focus("redo"); });
  menu->addSeparator();
  add_action(menu, QStringLiteral("剪切"), QKeySequence::Cut, [] { forward_to_focus("cut"); });
  add_action(menu, QStringLiteral("拷贝"), QKeySequence::Copy, [] { forward_to_focus("copy"); });
  add_action(menu, QStringLiteral("粘贴"), QKeySequence::Paste, [] { forward_to_focus("paste"); });
  add_action(menu, QStringLiteral("全选"), QKeySequence::SelectAll,
             [] { forward_to_focus("selectAll"); });
}

void fill_window_menu(QMenu* menu) {
  add_action(menu, QStringLiteral("最小化"), QKeySequence(Qt::CTRL | Qt::Key_M),
             [] { with_active_window([](QWidget* w) { w->showMinimized(); }); });
  add_action(menu, QStringLiteral("关闭窗口"), QKeySequence(Qt::CTRL | Qt::Key_W),
             [] { with_active_window([](QWidget* w) { w->close(); }); });
}

}  // namespace

void install_app_menu(QMainWindow* window) {
  QCoreApplication::installTranslator(new AppMenuTranslator(window));
  QMenuBar* bar = window->menuBar();
  fill_app_menu(bar->addMenu(QStringLiteral("Halvane")));
  fill_edit_menu(bar->addMenu(QStringLiteral("编辑")));
  fill_window_menu(bar->addMenu(QStringLiteral("窗口")));
}

void navigate_to(PageKind page, std::optional<SettingsTab> tab) {
  if (StoreHandle::installed()) StoreHandle::get().navigate(page, tab);
}

}  // namespace halvane::ui::shell
