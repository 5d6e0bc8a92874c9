#pragma once

#include <QMainWindow>

#include "ui/state/store.hpp"

namespace halvane::ui::shell {

class Shell;

// The one main window: its root view is the Shell. It refuses to close while an update downloads
// or has been handed to the host, so the process that runs the download stays alive.
class MainWindow final : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(state::Store& store, QWidget* parent = nullptr);

  Shell* shell() const { return shell_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  state::Store& store_;
  Shell* shell_;
};

// Closing is allowed while the download is idle or failed.
bool may_close_window(const state::StoreState& state);

// Activates the application and every window; `unminimise` also restores minimised ones.
void bring_windows_forward(bool unminimise);

// Brings the windows forward 150 ms and again 450 ms after that (window managers may let an
// application open behind the one that had focus).
void schedule_bring_to_front(QObject* guard);

// Every 200 ms for the life of `guard`: a "show" request on ui.sock un-minimises and activates the
// windows, once however many requests arrived in between.
void spawn_show_request_poll(QObject* guard);

}  // namespace halvane::ui::shell
