/*
 * Puts the Shell into the main window, decides whether that window may close, and brings the
 * application's windows forward. Raising happens either twice after a delay or when the polling
 * timer finds a show request; both paths end in bring_windows_forward.
 */
#include "ui/shell/main_window.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>

#include "macos/ipc/ui_command.hpp"
#include "platform/main_thread.hpp"
#include "ui/runtime.hpp"
#include "ui/shell/shell.hpp"

namespace halvane::ui::shell {

using namespace std::chrono_literals;

MainWindow::MainWindow(state::Store& store, QWidget* parent)
    : QMainWindow(parent), store_(store), shell_(new Shell(store, this)) {
  setWindowTitle(QStringLiteral("Halvane"));
  setCentralWidget(shell_);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Judged at the moment of closing from the store's current state, so a download that has failed
  // no longer holds the window open.
  if (may_close_window(store_.state())) {
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::changeEvent(QEvent* event) {
  // Following the system's look: the shell re-reads it when the platform's palette changes.
  if (event->type() == QEvent::ThemeChange || event->type() == QEvent::ApplicationPaletteChange) {
    shell_->sync_page();
  }
  QMainWindow::changeEvent(event);
}

bool may_close_window(const state::StoreState& state) {
  return std::holds_alternative<state::download::Idle>(state.download) ||
         std::holds_alternative<state::download::Failed>(state.download);
}

void bring_windows_forward(bool unminimise) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // Skips hidden windows, but lets minimised ones through.
    if (!window->isVisible() && !window->isMinimized()) continue;
    if (unminimise && window->isMinimized()) {
      // Clears only the minimised bit, so a maximised window comes back maximised.
      window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
      window->show();
    }
    window->raise();
    window->activateWindow();
  }
}

void schedule_bring_to_front(QObject* guard) {
  auto& scheduler = Runtime::current().scheduler();
  scheduler.after(150ms, guard, [guard] {
    bring_windows_forward(false);
    // Scheduled from inside the first callback, so it runs about 600 ms after the original call.
    Runtime::current().scheduler().after(450ms, guard, [] { bring_windows_forward(false); });
  });
}

void spawn_show_request_poll(QObject* guard) {
  // The guard is the timer's parent and deletes it, which ends the polling.
  auto* timer = new QTimer(guard);
  timer->setInterval(200ms);
  QObject::connect(timer, &QTimer::timeout, [] {
    if (ipc::take_show_request()) bring_windows_forward(platform::is_main_thread());
  });
  timer->start();
}

}  // namespace halvane::ui::shell
