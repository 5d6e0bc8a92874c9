/*
 * Plays the host's end of a local socket and checks how the install request reads each kind of
 * answer. OneShotHost listens where the client will look, takes one connection on a thread, reads
 * until the client has finished sending, then answers or just closes. A test must make its request
 * before calling received(), which waits for that thread.
 */
#include "update/install_request.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "macos/ipc/command_client.hpp"
#include "macos/ipc/run_paths.hpp"
#include "macos/ipc/unix_socket.hpp"
#include "support/data_home.hpp"
#include "update_fixture.hpp"

namespace {
namespace fs = std::filesystem;

// A host socket that answers one connection with `answer` (none: closes without a word), after
// `checking` for so long, and keeps what it was sent.
class OneShotHost {
 public:
  explicit OneShotHost(std::optional<std::string> answer,
                       std::chrono::seconds checking = std::chrono::seconds(0)) {
    const fs::path data_dir = test_support::use_test_data_home();
    ipc::ensure_run_dir(data_dir).value();
    path_ = ipc::command_socket_path(data_dir, "host").value();
    // Binding a Unix socket fails if its path already exists.
    fs::remove(path_);
    // Listening starts before the thread does, so a request made right after construction is
    // queued even if accept has not been reached.
    listener_ = std::move(ipc::listen_unix(path_, 4).value());
    thread_ = std::thread([this, answer = std::move(answer), checking] {
      const int fd = ::accept(listener_.get(), nullptr, nullptr);
      char buffer[4096];
      // Ends when the client closes its sending side, so the answer goes out only after the whole
      // request is in.
      for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        received_.append(buffer, static_cast<std::size_t>(got));
      }
      std::this_thread::sleep_for(checking);
      if (answer) ipc::send_all(fd, *answer);
      ::close(fd);
    });
  }
  ~OneShotHost() {
    // The thread uses the members, so it has to finish before they go. It finishes only after a
    // connection, so each host needs one request.
    if (thread_.joinable()) thread_.join();
    fs::remove(path_);
  }

  // Joining first means received_ is complete and no longer written to when it is read.
  std::string received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  fs::path path_;
  ipc::ScopedFd listener_;
  std::thread thread_;
  std::string received_;
};

const std::string kRefused = "没能完成更新。请退出 Halvane，从「应用程序」重新打开后再试。";

TEST(InstallRequest, OnlyAnOkFromTheHostIsSuccess) {
  const fs::path staged = "/Applications/.Halvane-update.app";
  {
    OneShotHost host("ok\n");
    EXPECT_TRUE(update::request_update_install(staged).has_value());
    EXPECT_EQ(host.received(), "install\n/Applications/.Halvane-update.app");
  }
  for (const auto& answer : {std::optional<std::string>("err\n"), std::optional<std::string>()}) {
    OneShotHost host(answer);
    EXPECT_EQ(update_test::failure_of(update::request_update_install(staged)), kRefused)
        << answer.value_or("(none)");
  }
}

TEST(InstallRequest, TheHostMayCheckTheBundleLongerThanOtherCommandsTakeBeforeItAnswers) {
  // The host stays silent one second past kReplyTimeout, so this passes only if an install request
  // waits longer than that. The test takes at least as long to run.
  OneShotHost host("ok\n", ipc::kReplyTimeout + std::chrono::seconds(1));
  EXPECT_TRUE(update::request_update_install("/Applications/.Halvane-update.app").has_value());
}

TEST(InstallRequest, NoHostIsAFailure) {
  const fs::path data_dir = test_support::use_test_data_home();
  fs::remove(ipc::command_socket_path(data_dir, "host").value());
  EXPECT_EQ(update_test::failure_of(update::request_update_install("/x/.Halvane-update.app")),
            kRefused);
}

}  // namespace
