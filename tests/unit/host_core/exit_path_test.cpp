#include "macos/host/exit_path.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <latch>
#include <mutex>
#include <thread>

#include "host_fixture.hpp"
#include "macos/ipc/command_server.hpp"
#include "macos/ipc/instance_role.hpp"
#include "macos/ipc/run_paths.hpp"

namespace {
namespace fs = std::filesystem;
using halvane::host::ExitSteps;
using halvane::host::HostState;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

fs::path socket_of(std::string_view role) {
  return ipc::command_socket_path(host_test::data_dir(), role).value();
}

// A core that, when SIGTERM arrives, writes down what is left of the UI and the sockets.
fs::path witness_core(const fs::path& record, const fs::path& ui_pid_file) {
  return host_test::write_script(
      host_test::data_dir() / "witness-core",
      "trap 'ui=gone; kill -0 \"$(cat \"" + ui_pid_file.string() +
          "\")\" 2>/dev/null && ui=alive\n"
          "ui_sock=gone; [ -e \"" +
          socket_of("ui").string() +
          "\" ] && ui_sock=present\n"
          "host_sock=gone; [ -e \"" +
          socket_of("host").string() +
          "\" ] && host_sock=present\n"
          "echo \"ui $ui, ui.sock $ui_sock, host.sock $host_sock\" > \"" +
          record.string() +
          "\"; exit 0' TERM\n"
          "while :; do sleep 0.05; done");
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

TEST(ExitPath, StopsTheUiAndItsSocketBeforeTheCoreThenTheIconAndTheHostSocket) {
  const fs::path record = host_test::data_dir() / "core-saw";
  const fs::path ui_pid_file = host_test::data_dir() / "ui-pid";
  const fs::path core_exe = witness_core(record, ui_pid_file);
  HostState host(host_test::core_at(core_exe), host_test::ui_at(host_test::ui_stand_in()));
  ASSERT_TRUE(ipc::start_host_command_server(host_test::data_dir(), ipc::kHostRole,
                                             [](std::string_view) {}));
  host.core.store_core(host.core.spawn_core(3000));
  ASSERT_TRUE(host_test::wait_until_caught(host.core.core_pid().value(), SIGTERM));
  host.ui.show_ui();
  const pid_t ui_pid = host.ui.ui_pid().value();
  std::ofstream(ui_pid_file) << ui_pid;
  ASSERT_TRUE(host_test::wait_until([] { return fs::exists(socket_of("ui")); }));

  std::vector<std::string> steps;
  halvane::host::run_exit_path(
      host, {.remove_tray_icon =
                 [&] { steps.push_back(fs::exists(record) ? "icon after core" : "icon"); },
             .end_process = [&](int status) { steps.push_back("end " + std::to_string(status)); }});

  EXPECT_EQ(read_text(record), "ui gone, ui.sock gone, host.sock present");
  EXPECT_THAT(steps, ElementsAre("icon after core", "end 0"));
  EXPECT_FALSE(fs::exists(socket_of("host")));
  EXPECT_TRUE(host.exit_started);
  EXPECT_TRUE(host.core.shutting_down);
  EXPECT_EQ(host_test::log_lines().back().substr(20),
            "[" + std::to_string(::getpid()) + "] 托盘进程退出");
  EXPECT_THAT(host_test::child_processes(), IsEmpty());
}

TEST(ExitPath, ConcurrentExitsEndTheHostOnce) {
  const fs::path core_exe = host_test::write_script(host_test::data_dir() / "slow-core",
                                                    "trap 'sleep 0.2; exit 0' TERM\n"
                                                    "while :; do sleep 0.05; done");
  HostState host(host_test::core_at(core_exe));
  host.core.store_core(host.core.spawn_core(3000));
  ASSERT_TRUE(host_test::wait_until_caught(host.core.core_pid().value(), SIGTERM));
  std::mutex mutex;
  std::vector<std::string> steps;
  const ExitSteps exit_steps{.remove_tray_icon =
                                 [&] {
                                   std::lock_guard lock(mutex);
                                   steps.push_back("icon");
                                 },
                             .end_process =
                                 [&](int status) {
                                   std::lock_guard lock(mutex);
                                   steps.push_back("end " + std::to_string(status));
                                 }};

  std::latch start(2);
  auto quit = [&] {
    start.arrive_and_wait();
    halvane::host::run_exit_path(host, exit_steps);
  };
  std::thread signal_thread(quit);
  std::thread menu_quit(quit);
  signal_thread.join();
  menu_quit.join();
  halvane::host::run_exit_path(host, exit_steps);

  EXPECT_THAT(steps, ElementsAre("icon", "end 0"));
  EXPECT_EQ(host_test::log_count("托盘进程退出"), 1u);
  EXPECT_THAT(host_test::child_processes(), IsEmpty());
}

}  // namespace
