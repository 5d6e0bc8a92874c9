// The host against peers that misbehave: clients of host.sock that never finish, a flood of
// "show", a core whose children would outlive it, and a run folder it cannot use.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host_session.hpp"
#include "macos/ipc/command_client.hpp"
#include "macos/ipc/unix_socket.hpp"
#include "support/hostile_core.hpp"

namespace e2e {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gone, or a zombie waiting for whoever adopted it.
bool process_ended(pid_t pid) {
  // The entry reads like "4711 (name) Z 1 …", so the state letter stands two characters after the
  // start of ") ". A process that is gone has no entry and the read fails. A zombie still has one,
  // which is why its state has to be looked at.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto state = line.find(") ");
  return state != std::string::npos && line[state + 2] == 'Z';
}

// Adds a start and a stop that both wait for their effect, so that a test can misbehave in between
// or repeat the pair.
class HostPeers : public HostSession {
 protected:
  void start_minimized_host() {
    host_.emplace(start({"--minimized"}));
    // Commands can reach the host only once its socket exists.
    ASSERT_TRUE(eventually([&] { return fs::exists(socket_path("host")); })) << log_dump();
  }

  void quit_and_expect_success() {
    ASSERT_TRUE(ipc::send_command(data_dir_, "host", "quit")) << log_dump();
    const auto status = wait_for_exit(*host_, 30s);
    // Clearing host_ tells TearDown that there is nothing left to stop, and lets the next round
    // start a new host.
    host_.reset();
    ASSERT_TRUE(status.has_value()) << log_dump();
    EXPECT_TRUE(status->success());
  }

  std::vector<pid_t> ui_pids() const {
    std::vector<pid_t> pids;
    for (const auto& message : log_messages()) {
      if (message.starts_with(kUiStarted)) {
        // The number follows the prefix directly, and stol stops at the first character that is
        // not a digit.
        pids.push_back(static_cast<pid_t>(std::stol(message.substr(kUiStarted.size()))));
      }
    }
    return pids;
  }
};

TEST_F(HostPeers, EveryQuitIsAnsweredBeforeTheHostEnds) {
  // A failed round leaves its socket file behind, which would fail every later round at once.
  for (int round = 0; round < 10 && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    start_minimized_host();
    quit_and_expect_success();
  }
}

TEST_F(HostPeers, DrippingClientsCannotHoldTheChannel) {
  start_minimized_host();
  // Holds the connections open until the test ends; closing them would end the requests.
  std::vector<ipc::ScopedFd> drippers;
  for (int i = 0; i < 16; ++i) {
    auto stream = ipc::connect_unix(socket_path("host"));
    ASSERT_TRUE(stream.has_value());
    drippers.push_back(std::move(*stream));
  }
  std::atomic<bool> dripping{true};
  // One byte each 1.5 seconds keeps all sixteen requests unfinished but never silent for long, so
  // a limit on silence alone might not end them. MSG_NOSIGNAL matters once the host hangs up:
  // without it, the send would kill the test with SIGPIPE.
  std::thread drip([&] {
    while (dripping) {
      for (const auto& stream : drippers) (void)::send(stream.get(), "r", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(1500ms);
    }
  });

  const auto asked = std::chrono::steady_clock::now();
  const bool served = eventually([&] { return ipc::send_command(data_dir_, "host", "refresh"); });
  const auto took = std::chrono::steady_clock::now() - asked;
  // The thread is joined before anything is checked, since destroying a std::thread that can still
  // be joined ends the program.
  dripping = false;
  drip.join();
  EXPECT_TRUE(served);
  EXPECT_LT(took, 3s);
  quit_and_expect_success();
}

TEST_F(HostPeers, ManyShowsAtOnceStartOneWindowThatEndsWithTheHost) {
  start_minimized_host();
  std::vector<std::thread> clients;
  for (int i = 0; i < 16; ++i) {
    clients.emplace_back([&] { (void)ipc::send_command(data_dir_, "host", "show"); });
  }
  for (auto& client : clients) client.join();
  // A window that has its socket is up; the log is read after that, when every "show" has been
  // sent.
  ASSERT_TRUE(eventually([&] { return fs::exists(socket_path("ui")); })) << log_dump();

  const auto windows = ui_pids();
  EXPECT_EQ(windows.size(), 1u) << log_dump();
  quit_and_expect_success();
  for (const pid_t pid : windows) EXPECT_TRUE(eventually([&] { return process_ended(pid); }));
}

TEST_F(HostPeers, TheCoresChildrenEndWithTheHost) {
  // The core has to be swapped before the start, because it changes which program start() runs.
  use_core(test_support::HostileCore::program());
  env_.emplace_back("HOSTILE_CORE_MODE", "fork");
  start_minimized_host();
  std::vector<pid_t> children;
  ASSERT_TRUE(eventually([&] {
    std::ifstream in(data_dir_ / "hostile-children.log");
    // The file may be read before both children are listed, so each try begins again with an empty
    // list.
    children.clear();
    for (pid_t pid; in >> pid;) children.push_back(pid);
    return children.size() == 2;
  })) << log_dump();

  quit_and_expect_success();
  for (const pid_t pid : children) {
    EXPECT_TRUE(eventually([&] { return process_ended(pid); })) << "child " << pid << " survived";
  }
}

TEST_F(HostPeers, AHostThatCannotMakeItsRunFolderFails) {
  // A plain file where the run folder belongs, so the folder cannot be created.
  std::ofstream(data_dir_ / "run") << "not a folder";
  auto host = start({"--minimized"});
  const auto status = wait_for_exit(host, 30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(status->success());
  // Signal 0 together with a failure means that the host gave up by itself with an error status
  // and did not crash.
  EXPECT_EQ(status->signal, 0);
}

}  // namespace
}  // namespace e2e
