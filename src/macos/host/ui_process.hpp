#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "sys/child.hpp"

// The UI process as the host sees it: started as "<this executable> --ui", brought to the front
// over ui.sock, killed at exit.
namespace halvane::host {

struct UiSeams {
  std::function<std::filesystem::path()> ui_exe;  // current_exe_path when empty
  // Asks the menu-bar status poller to poll now (its interval depends on the UI running).
  std::function<void()> wake_tray_poller;  // nothing when empty
  // For a UI child that ui.sock cannot reach; by default activate_app_by_pid on the main queue.
  std::function<void(pid_t)> post_activate_app;
};

class UiProcess {
 public:
  explicit UiProcess(UiSeams seams = {});
  UiProcess(const UiProcess&) = delete;
  UiProcess& operator=(const UiProcess&) = delete;

  // Starts the UI process, or asks the one that runs to come to the front. Any thread.
  void show_ui();
  // Kills the UI child this host started and removes its ui.sock; without one, does nothing.
  void stop_ui();
  // For the status poller: whether the UI child still runs. An ended child leaves the slot.
  bool ui_running();
  std::optional<pid_t> ui_pid();

 private:
  // The pid of a UI child that still runs; an ended one leaves the slot.
  std::optional<pid_t> running_child();
  void start_ui_process();

  UiSeams seams_;
  std::mutex show_mutex_;
  std::mutex slot_mutex_;
  std::optional<sys::Child> ui_slot_;
};

}  // namespace halvane::host
