/*
 * Starts, fronts and kills the UI process. The child lives in ui_slot_ under slot_mutex_, while
 * show_mutex_ lets one show_ui run at a time. show_ui first tries the child in the slot, then a UI
 * that holds the instance lock without being this host's child, and starts a process only when
 * there is neither.
 */
#include "macos/host/ui_process.hpp"

#include <signal.h>

#include <iostream>
#include <string>
#include <utility>

#include "datadir/guard.hpp"
#include "macos/host/main_queue.hpp"
#include "macos/ipc/command_client.hpp"
#include "macos/ipc/command_server.hpp"
#include "macos/ipc/instance_lock.hpp"
#include "macos/ipc/instance_role.hpp"
#include "platform/app_activation.hpp"
#include "platform/executable_path.hpp"
#include "sys/log.hpp"

namespace halvane::host {
namespace {
const std::filesystem::path& data_dir() { return datadir::require_data_home().data_dir; }
}  // namespace

UiProcess::UiProcess(UiSeams seams) : seams_(std::move(seams)) {
  if (!seams_.ui_exe) seams_.ui_exe = [] { return platform::current_exe_path(); };
  if (!seams_.wake_tray_poller) seams_.wake_tray_poller = [] {};
  if (!seams_.post_activate_app) {
    seams_.post_activate_app = [](pid_t pid) {
      post_to_main([pid] { platform::activate_app_by_pid(pid); });
    };
  }
}

std::optional<pid_t> UiProcess::running_child() {
  std::lock_guard lock(slot_mutex_);
  if (!ui_slot_) return std::nullopt;
  const auto status = ui_slot_->try_wait();
  // Only a successful try_wait without an exit status means the child runs. An exit status or an
  // error empties the slot.
  if (status && !*status) return ui_slot_->pid();
  ui_slot_.reset();
  return std::nullopt;
}

bool UiProcess::ui_running() { return running_child().has_value(); }

// Reads the slot as it stands, without checking that the child still runs; running_child does that
// check.
std::optional<pid_t> UiProcess::ui_pid() {
  std::lock_guard lock(slot_mutex_);
  if (!ui_slot_) return std::nullopt;
  return ui_slot_->pid();
}

void UiProcess::show_ui() {
  // One show at a time: concurrent ones would each find no window and start one. The slot
  // itself is never held while ui.sock answers.
  std::lock_guard serial(show_mutex_);
  if (const auto pid = running_child()) {
    // When ui.sock does not take the command, the child's pid still allows activating it through
    // the system.
    if (!ipc::send_command(data_dir(), ipc::kUiRole, "show")) seams_.post_activate_app(*pid);
    return;
  }
  if (!ipc::instance_lock_held(data_dir(), ipc::kUiRole)) {
    start_ui_process();
    return;
  }
  // This UI is not in the slot, so there is no pid to activate; a failed send can only be logged.
  if (!ipc::send_command(data_dir(), ipc::kUiRole, "show")) {
    sys::desktop_log("界面已在运行但不是托盘启动的,且 ui.sock 不可用,无法前置");
  }
}

void UiProcess::start_ui_process() {
  sys::SpawnOptions options;
  options.program = seams_.ui_exe();
  options.args = {"--ui"};
  options.in = sys::Stdio::inherit;
  auto child = sys::spawn(options);
  if (child) {
    sys::desktop_log("界面进程已启动(pid " + std::to_string(child->pid()) + ")");
    std::lock_guard lock(slot_mutex_);
    // A child still in the slot is handed over for reaping rather than simply overwritten.
    if (ui_slot_) sys::reap_in_background(std::move(*ui_slot_));
    ui_slot_ = std::move(*child);
  } else {
    const std::string line = "启动界面失败:" + child.error().message();
    sys::desktop_log(line);
    std::cerr << line << '\n';
  }
  // Runs after a failed start too, and with the slot lock already released, so a poller that calls
  // ui_running can take it.
  seams_.wake_tray_poller();
}

void UiProcess::stop_ui() {
  std::optional<sys::Child> child;
  {
    std::lock_guard lock(slot_mutex_);
    // Emptying the slot under the lock lets the kill and the wait run without it, and other
    // threads see no child from here on.
    child = std::exchange(ui_slot_, std::nullopt);
  }
  if (!child) return;
  (void)child->kill(SIGKILL);
  (void)child->wait();
  // The killed process cannot remove its socket file itself.
  ipc::remove_command_socket(data_dir(), ipc::kUiRole);
}

}  // namespace halvane::host
