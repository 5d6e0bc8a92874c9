/*
 * Lets a child process die of an uncaught exception and checks from the parent what the hook left:
 * a log line, one dialog and no command socket. The child takes the lock and starts the server
 * first, so that there is something to clean up.
 */
#include "ui/shell/crash_hook.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "macos/ipc/command_server.hpp"
#include "macos/ipc/instance_lock.hpp"
#include "macos/ipc/instance_role.hpp"
#include "macos/ipc/run_paths.hpp"
#include "support/data_home.hpp"
#include "support/fixture_home.hpp"
#include "support/stand_in_log.hpp"

namespace {

TEST(UiPanicHook, AnUncaughtExceptionIsLoggedShownAndLeavesNothingBehind) {
  const auto& data_dir = test_support::use_test_data_home();
  test_support::FixtureHome home;
  test_support::StandInLog dialogs(home.path());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The exit codes 3, 4 and 5 name the step that went wrong. _exit() skips the exit handlers
    // copied from the parent by fork().
    if (!ipc::acquire_instance_lock(data_dir, ipc::kUiLockRole)) ::_exit(3);
    if (!ipc::start_ui_command_server(data_dir, ipc::kUiRole)) ::_exit(4);
    halvane::ui::shell::install_ui_panic_hook(data_dir);
    // On a thread of its own, so no test framework catches it on the way.
    std::thread([] { throw std::runtime_error("界面坏了"); }).join();
    ::_exit(5);
  }
  int status = 0;
  // Waiting for the child's end comes first, since the log, socket and dialog are complete only
  // then.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The handler that was installed before ours ends the process.
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGABRT);

  std::ifstream log(data_dir / "logs" / "desktop.log");
  const std::string logged((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(logged.find("界面进程崩溃:界面坏了"), std::string::npos) << logged;
  const auto socket = ipc::command_socket_path(data_dir, ipc::kUiRole);
  ASSERT_TRUE(socket.has_value());
  EXPECT_FALSE(std::filesystem::exists(*socket));
  const auto shown = dialogs.args_of("osascript");
  ASSERT_EQ(shown.size(), 1u);
  // The message is the last argument of the osascript call.
  EXPECT_EQ(shown[0].back(),
            "Halvane 的窗口意外关闭了。\n\n远程访问不受影响，可以从菜单栏图标重新打开窗口。");
}

}  // namespace
