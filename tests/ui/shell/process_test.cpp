/*
 * Tests how UI processes of one data home find each other, through a role lock and command
 * sockets. The first two tests fork and run the real run_ui_process in the child, while the parent
 * plays the other side: once as the UI that already holds the lock, once as the caller that sends
 * show. The last test stays in one process and joins a command server, the poll and a plain
 * window. Since locks and environment belong to the process, they are set before the fork and
 * given back after each test.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "macos/ipc/command_client.hpp"
#include "macos/ipc/command_server.hpp"
#include "macos/ipc/instance_lock.hpp"
#include "macos/ipc/instance_role.hpp"
#include "support/data_home.hpp"
#include "support/fixture_home.hpp"
#include "support/scoped_env.hpp"
#include "support/ui_runtime.hpp"
#include "ui/shell/main_window.hpp"
#include "ui/shell/ui_process.hpp"

namespace {

using namespace std::chrono_literals;

// Filled by the command server's handler and read by the test, possibly on different threads; take
// the mutex for both.
struct Received {
  std::mutex mutex;
  std::vector<std::string> requests;
};

// The host's socket, recording what it is sent.
std::shared_ptr<Received> fake_host(const std::filesystem::path& data_dir) {
  // The handler keeps a share of its own, so the record outlives this function and stays valid for
  // as long as the server may call.
  auto received = std::make_shared<Received>();
  const auto started = ipc::start_host_command_server(data_dir, ipc::kHostLockRole,
                                                      [received](std::string_view request) {
                                                        std::lock_guard guard(received->mutex);
                                                        received->requests.emplace_back(request);
                                                        return true;
                                                      });
  EXPECT_TRUE(started.has_value()) << (started ? "" : started.error());
  return received;
}

// Each test starts as a process of its own would: in a data home of its own, and what it takes of
// the process (the role locks, the platform) it gives back.
class UiProcess : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the locks are released while the data home still
  // exists.
  ~UiProcess() override { ipc::release_instance_locks(); }

  test_support::FixtureHome home_;
  test_support::ScopedDataHome data_home_{home_.path()};
  const std::filesystem::path& data_dir = data_home_.data_dir();
};

TEST_F(UiProcess, ASecondUiHandsShowToTheHostAndOpensNothing) {
  // The parent takes the UI role before the fork, so the child finds it held and must act as the
  // second UI.
  ASSERT_TRUE(ipc::acquire_instance_lock(data_dir, ipc::kUiLockRole));
  const auto received = fake_host(data_dir);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit ends the child on the spot, without running the test framework's remaining tests or its
  // exit handlers, and passes the result on as the exit code.
  if (child == 0) ::_exit(halvane::ui::shell::run_ui_process());
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::lock_guard guard(received->mutex);
  // Exactly one request is expected; a repeated show would fail as well.
  EXPECT_EQ(received->requests, std::vector<std::string>{"show"});
  // The first UI's socket is not ours to remove, and the second made none.
  EXPECT_FALSE(std::filesystem::exists(data_dir / "run" / "ui.sock"));
}

TEST_F(UiProcess, TheFirstUiTakesTheLockServesUiSockAndKeepsRunning) {
  const test_support::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(halvane::ui::shell::run_ui_process() == 0 ? 0 : 1);
  // Up and serving: "show" is answered, so the window's poll will act on it.
  bool answered = false;
  // Starting takes the child a while, so the command is retried: up to 200 times with a 50 ms
  // pause, at least 10 s in all.
  for (int i = 0; i < 200 && !answered; ++i) {
    answered = ipc::send_command(data_dir, ipc::kUiRole, "show");
    if (!answered) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(answered);
  // The parent did not take this lock itself, so the holder must be the child.
  EXPECT_TRUE(ipc::instance_lock_held(data_dir, ipc::kUiLockRole));
  int status = 0;
  // With WNOHANG a result of 0 means that the child has not ended.
  EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the UI ended on its own";
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
}

TEST_F(UiProcess, ShowOnUiSockUnminimisesTheWindow) {
  test_support::TestRuntime rt;
  ASSERT_TRUE(ipc::start_ui_command_server(data_dir, ipc::kUiRole).has_value());
  QWidget window;
  window.resize(400, 300);
  window.show();
  halvane::ui::shell::spawn_show_request_poll(&window);
  window.showMinimized();
  // The minimising has to be processed first; otherwise the check below could see the old window
  // state.
  QApplication::processEvents();
  ASSERT_TRUE(window.isMinimized());
  ASSERT_TRUE(ipc::send_command(data_dir, ipc::kUiRole, "show"));
  // The request is picked up by a poll, so the event loop must go on running; the wait allows 5 s
  // for it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isMinimized(); }, 5000));
  EXPECT_TRUE(window.isVisible());
}

}  // namespace
