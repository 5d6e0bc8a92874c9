// Plays the UI process for the host's tests: started as "<program> --ui", it takes the UI lock
// of the data home in OSTREL_HOME and serves ui.sock as the real UI does, and appends to
// <data home>/ui-stand-in.log "ready <pid>" once it serves and "show <pid>" for each show
// request. A second one asks the host to show the window and exits, as the real UI does.
// Runs until it is killed.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <thread>

#include "datadir/guard.hpp"
#include "macos/ipc/command_client.hpp"
#include "macos/ipc/command_server.hpp"
#include "macos/ipc/instance_lock.hpp"
#include "macos/ipc/instance_role.hpp"
#include "macos/ipc/ui_command.hpp"

namespace {
void note(const std::filesystem::path& data_dir, std::string_view what) {
  std::ofstream(data_dir / "ui-stand-in.log", std::ios::app)
      << what << ' ' << ::getpid() << std::endl;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string_view(argv[1]) != "--ui") return 2;
  // Only ever on a test's own data home, never the user's.
  if (std::getenv("OSTREL_HOME") == nullptr) return 2;
  const auto& home = datadir::force_data_home();
  if (!home) return 78;
  const auto& data_dir = home->data_dir;
  if (!ipc::acquire_instance_lock(data_dir, ipc::kUiLockRole)) {
    (void)ipc::send_command(data_dir, ipc::kHostRole, "show");
    return 0;
  }
  if (!ipc::start_ui_command_server(data_dir, ipc::kUiRole)) return 1;
  note(data_dir, "ready");
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ipc::take_show_request()) note(data_dir, "show");
  }
}
