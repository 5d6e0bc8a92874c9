#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "macos/ipc/unix_socket.hpp"
#include "support/fixture_home.hpp"
#include "support/scoped_env.hpp"
#include "support/stand_in_log.hpp"
#include "sys/child.hpp"

namespace e2e {

// What the host logs when it has started the window process.
inline constexpr std::string_view kUiStarted = "界面进程已启动(pid ";

// Polls `done` every 20 ms until it holds or `timeout` passes.
template <typename Predicate>
bool eventually(Predicate done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Waits for the child's end; nothing when it runs past `timeout` (it is then killed).
std::optional<sys::ExitStatus> wait_for_exit(sys::Child& child, std::chrono::milliseconds timeout);

// The process id the core wrote for itself; the core removes the file when it stops in order.
std::optional<pid_t> recorded_core_pid(const std::filesystem::path& data_dir);

// True once the process is gone; a zombie still answers signal 0, so the parent must have reaped
// it.
bool process_gone(pid_t pid);

// Real `halvane` processes on a fixture data home (OSTREL_HOME names it), in a network namespace
// of the test's own, so that the development core the host starts can take the fixed port.
// Every stand-in tool they run is recorded.
class HostSession : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // From now on the host runs with `core` beside it in place of the development core: a hard
  // link of bin/halvane in a folder of the fixture home, so that it finds that core first.
  void use_core(const std::filesystem::path& core);
  // Starts program_ (bin/halvane unless a test chose another) with these arguments and env_, on
  // the offscreen platform.
  sys::Child start(const std::vector<std::string>& args, sys::Stdio err = sys::Stdio::null);
  // Starts the host (kept in host_) and waits until the UI process it opens serves ui.sock.
  void start_host_with_window();

  // The messages of desktop.log, without time stamp and pid.
  std::vector<std::string> log_messages() const;
  std::size_t count_log(std::string_view prefix) const;
  bool wait_for_log(std::string_view prefix, std::size_t count = 1) const;
  std::string log_dump() const;

  std::filesystem::path socket_path(std::string_view role) const;

  test_support::FixtureHome home_;
  std::filesystem::path data_dir_;
  std::filesystem::path program_ = std::filesystem::path(HALVANE_BIN_DIR) / "halvane";
  std::vector<std::pair<std::string, std::optional<std::string>>> env_;
  std::optional<test_support::ScopedEnv> data_home_variable_;
  std::optional<test_support::ScopedEnv> xdg_data_home_;
  std::optional<test_support::StandInLog> stand_ins_;
  std::optional<sys::Child> host_;
};

// Takes the place of a role's command socket (the process that served it keeps running on the
// old, unlinked one) and records every request, answering "ok\n".
class SocketStandIn {
 public:
  explicit SocketStandIn(const std::filesystem::path& path);
  ~SocketStandIn();
  SocketStandIn(const SocketStandIn&) = delete;
  SocketStandIn& operator=(const SocketStandIn&) = delete;

  std::vector<std::string> requests() const;

 private:
  ipc::ScopedFd listener_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace e2e
