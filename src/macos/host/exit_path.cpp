#include "macos/host/exit_path.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "datadir/guard.hpp"
#include "macos/ipc/command_server.hpp"
#include "macos/ipc/instance_role.hpp"
#include "sys/log.hpp"

namespace halvane::host {
namespace {
// Long enough for a connection thread to write its reply; the exit never waits on a client.
constexpr std::chrono::milliseconds kReplyGrace{1000};
}  // namespace

void run_exit_path(HostState& host, const ExitSteps& steps) {
  if (host.exit_started.exchange(true)) return;
  host.core.shutting_down = true;
  host.ui.stop_ui();
  host.core.stop_core();
  if (steps.remove_tray_icon) steps.remove_tray_icon();
  ipc::remove_command_socket(datadir::require_data_home().data_dir, ipc::kHostRole);
  sys::desktop_log("托盘进程退出");
  ipc::await_command_replies(kReplyGrace);
  if (steps.end_process) {
    steps.end_process(0);
  } else {
    end_host_process(0);
  }
}

void end_host_process(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace halvane::host
