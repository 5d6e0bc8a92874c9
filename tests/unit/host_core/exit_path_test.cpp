/*
 * Runs the host's whole exit path against real child processes and checks its order: UI and UI
 * socket, core, tray icon, host socket. The order is seen from two places, since WitnessCore
 * writes down what still exists when SIGTERM reaches it, and RecordedExit keeps the icon and
 * end-of-process steps. The second test starts two exits at once and a third afterwards, and
 * expects the steps of a single one.
 */
#include "macos/host/exit_path.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>

#include "host_fixture.hpp"
#include "macos/ipc/command_server.hpp"
#include "macos/ipc/instance_role.hpp"
#include "macos/ipc/run_paths.hpp"
#include "support/scoped_env.hpp"

namespace {
namespace fs = std::filesystem;
using halvane::host::ExitSteps;
using halvane::host::HostState;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Throws if no socket path can be formed for the role, which fails the test.
fs::path socket_of(std::string_view role) {
  return ipc::command_socket_path(host_test::data_dir(), role).value();
}

// kill -0 sends nothing and only tests whether the pid exists. The shell runs the trap once the
// current sleep has returned, so the short sleep keeps the answer to SIGTERM quick.
constexpr std::string_view kWitnessScript = R"sh(
trap 'ui=gone; kill -0 "$(cat "$WITNESS_UI_PID")" 2>/dev/null && ui=alive
ui_sock=gone; [ -e "$WITNESS_UI_SOCK" ] && ui_sock=present
host_sock=gone; [ -e "$WITNESS_HOST_SOCK" ] && host_sock=present
echo "ui $ui, ui.sock $ui_sock, host.sock $host_sock" > "$WITNESS_RECORD"; exit 0' TERM
while :; do sleep 0.05; done)sh";

// A core that, when SIGTERM arrives, writes down what is left of the UI and the sockets; it
// learns where to look from the environment it inherits while this object lives.
struct WitnessCore {
  WitnessCore(const fs::path& record, const fs::path& ui_pid_file)
      : record_variable("WITNESS_RECORD", record.c_str()),
        ui_pid_variable("WITNESS_UI_PID", ui_pid_file.c_str()),
        ui_sock_variable("WITNESS_UI_SOCK", socket_of("ui").c_str()),
        host_sock_variable("WITNESS_HOST_SOCK", socket_of("host").c_str()) {}

  test_support::ScopedEnv record_variable;
  test_support::ScopedEnv ui_pid_variable;
  test_support::ScopedEnv ui_sock_variable;
  test_support::ScopedEnv host_sock_variable;
  fs::path exe = host_test::write_script(host_test::data_dir() / "witness-core", kWitnessScript);
};

// What the exit path asked of the menu and of the process, in order; from any thread.
struct RecordedExit {
  void add(std::string step) {
    std::lock_guard lock(mutex);
    steps.push_back(std::move(step));
  }
  // `icon` names the icon's removal as the test sees it at that moment.
  ExitSteps exit_steps(std::function<std::string()> icon) {
    // Both steps point back to this object, which must outlive them. The icon text is computed
    // before add takes the lock, so the callback runs unlocked.
    return {.remove_tray_icon = [this, icon] { add(icon()); },
            .end_process = [this](int status) { add("end " + std::to_string(status)); }};
  }

  std::mutex mutex;
  std::vector<std::string> steps;
};

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

TEST(ExitPath, StopsTheUiAndItsSocketBeforeTheCoreThenTheIconAndTheHostSocket) {
  const fs::path record = host_test::data_dir() / "core-saw";
  const fs::path ui_pid_file = host_test::data_dir() / "ui-pid";
  const WitnessCore witness(record, ui_pid_file);
  HostState host(host_test::core_at(witness.exe), host_test::ui_at(host_test::ui_stand_in()));
  // Gives the exit path a host socket to remove; the witness must still find it there.
  ASSERT_TRUE(ipc::start_host_command_server(host_test::data_dir(), ipc::kHostRole,
                                             [](std::string_view) { return true; }));
  host.core.store_core(host.core.spawn_core(3000));
  // Before the trap is set, SIGTERM would end the shell without leaving a record.
  ASSERT_TRUE(host_test::wait_until_caught(host.core.core_pid().value(), SIGTERM));
  host.ui.show_ui();
  const pid_t ui_pid = host.ui.ui_pid().value();
  // Writing this after the core's launch is early enough, because the script reads the file only
  // inside its trap.
  std::ofstream(ui_pid_file) << ui_pid;
  // Unless the socket has existed, finding it gone later would prove nothing.
  ASSERT_TRUE(host_test::wait_until([] { return fs::exists(socket_of("ui")); }));

  RecordedExit recorded;
  halvane::host::run_exit_path(host, recorded.exit_steps([&] {
    // The record exists only after the core's trap has run, so its presence when the icon goes
    // shows which came first.
    return fs::exists(record) ? "icon after core" : "icon before core";
  }));

  EXPECT_EQ(read_text(record), "ui gone, ui.sock gone, host.sock present");
  EXPECT_THAT(recorded.steps, ElementsAre("icon after core", "end 0"));
  EXPECT_FALSE(fs::exists(socket_of("host")));
  EXPECT_TRUE(host.exit_started);
  EXPECT_TRUE(host.core.shutting_down);
  // Skips the first 20 characters of the line, which come before the bracketed pid.
  EXPECT_EQ(host_test::log_lines().back().substr(20),
            "[" + std::to_string(::getpid()) + "] 托盘进程退出");
  EXPECT_THAT(host_test::child_processes(), IsEmpty());
}

TEST(ExitPath, ConcurrentExitsEndTheHostOnce) {
  // The core needs at least 0.2 s to end, which gives the second exit time to arrive while the
  // first is still stopping it.
  const fs::path core_exe = host_test::write_script(host_test::data_dir() / "slow-core",
                                                    "trap 'sleep 0.2; exit 0' TERM\n"
                                                    "while :; do sleep 0.05; done");
  HostState host(host_test::core_at(core_exe));
  host.core.store_core(host.core.spawn_core(3000));
  ASSERT_TRUE(host_test::wait_until_caught(host.core.core_pid().value(), SIGTERM));
  RecordedExit recorded;
  const ExitSteps exit_steps = recorded.exit_steps([] { return "icon"; });

  // Releases both threads together, once each has reached the latch.
  std::latch start(2);
  auto quit = [&] {
    start.arrive_and_wait();
    halvane::host::run_exit_path(host, exit_steps);
  };
  std::thread signal_thread(quit);
  std::thread menu_quit(quit);
  signal_thread.join();
  menu_quit.join();
  // A call after the exit is complete must add no step and no log line either.
  halvane::host::run_exit_path(host, exit_steps);

  EXPECT_THAT(recorded.steps, ElementsAre("icon", "end 0"));
  EXPECT_EQ(host_test::log_count("托盘进程退出"), 1u);
  EXPECT_THAT(host_test::child_processes(), IsEmpty());
}

}  // namespace
