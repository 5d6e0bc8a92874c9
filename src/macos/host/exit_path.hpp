#pragma once

#include <functional>

#include "macos/host/host_state.hpp"

namespace halvane::host {

struct ExitSteps {
  // Takes the menu-bar state and drops it, which removes the icon (main thread).
  std::function<void()> remove_tray_icon;
  // Ends the process with the status; end_host_process when empty.
  std::function<void(int status)> end_process;
};

// The host's one way out: the UI, then the core, then the menu-bar icon and the host socket go,
// "托盘进程退出" is logged and the process ends with status 0. A second call, or one while an
// update is being installed, does nothing.
void run_exit_path(HostState& host, const ExitSteps& steps);

// Ends the process at once: the host's other threads still run, so static objects must not be
// torn down under them.
[[noreturn]] void end_host_process(int status);

}  // namespace halvane::host
