#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "api/status.hpp"
#include "api/token.hpp"
#include "host_session.hpp"
#include "macos/ipc/command_client.hpp"
#include "support/data_home.hpp"

namespace e2e {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr std::string_view kHostStopped = "托盘进程退出";

// The complete message, for comparing whole lines: pid 4711 started minimized gives "托盘进程启动(pid
// 4711,minimized=true)".
std::string host_start_line(pid_t pid, bool minimized) {
  return "托盘进程启动(pid " + std::to_string(pid) +
         ",minimized=" + (minimized ? "true" : "false") + ")";
}

// The index of the first message that starts with one of the prefixes; the count when none does.
std::size_t position_of(const std::vector<std::string>& messages,
                        std::initializer_list<std::string_view> prefixes) {
  for (std::size_t i = 0; i < messages.size(); ++i) {
    for (const auto prefix : prefixes) {
      if (messages[i].starts_with(prefix)) return i;
    }
  }
  return messages.size();
}

TEST_F(HostSession, StartsCoreMenuBarIconAndWindowInOrder) {
  start_host_with_window();

  const auto messages = log_messages();
  const auto host = position_of(messages, {host_start_line(host_->pid(), false)});
  const auto core = position_of(messages, {"core 已拉起(pid "});
  // Either outcome counts as the step, since a display without a tray may refuse the icon; only
  // its place in the order matters.
  const auto icon = position_of(messages, {"托盘图标已创建", "创建托盘失败:"});
  const auto window = position_of(messages, {kUiStarted});
  // A missing message has the position messages.size(), which breaks the chain: with ten messages
  // and no icon line, icon is 10 and cannot be less than window. The window line itself is known
  // to be there, because the start waited for it.
  EXPECT_LT(host, core) << log_dump();
  EXPECT_LT(core, icon) << log_dump();
  EXPECT_LT(icon, window) << log_dump();
  EXPECT_TRUE(fs::exists(socket_path("host")));

  // Points the API client in this test process at the data folder of the host under test.
  const test_support::ScopedDataHome client_data_home(data_dir_);
  EXPECT_TRUE(eventually([] {
    // Forgets the token before each try, so that one from an attempt made too early does not spoil
    // the later ones.
    api::forget_local_api_token();
    return api::get_status().has_value();
  })) << "the development core never answered";
}

// The window's own socket is taken over by a stand-in, so that what the host forwards to the
// window is seen here.
TEST_F(HostSession, SecondStartBringsTheWindowForwardAndEndsAtOnce) {
  start_host_with_window();
  // Made only after the real window is up, as it takes the place of that window's socket.
  SocketStandIn window(socket_path("ui"));

  auto second = start({});
  const auto status = wait_for_exit(second, 10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->success());
  EXPECT_TRUE(eventually([&] { return !window.requests().empty(); })) << log_dump();
  EXPECT_THAT(window.requests(), ElementsAre("show"));
  EXPECT_EQ(count_log("托盘进程启动("), 1u) << log_dump();
  EXPECT_EQ(count_log(kUiStarted), 1u) << "a second window process was started\n" << log_dump();
}

TEST_F(HostSession, SecondMinimizedStartEndsWithoutAWord) {
  start_host_with_window();
  SocketStandIn window(socket_path("ui"));

  auto second = start({"--minimized"});
  const auto status = wait_for_exit(second, 10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->success());
  // Had the host been asked to show the window, the stand-in would hear of it soon after.
  std::this_thread::sleep_for(1s);
  EXPECT_THAT(window.requests(), ::testing::IsEmpty());
  EXPECT_EQ(count_log("托盘进程启动("), 1u) << log_dump();
}

// Holds the check shared by the exit tests, so that a signal and a command are measured by the
// same result.
class OrderlyExit : public HostSession {
 protected:
  // Stops the host by `stop` and checks the one orderly exit: the window is killed, the core
  // stops on SIGTERM, both sockets are gone, the exit line is logged once and the status is 0.
  template <typename Stop>
  void expect_orderly_exit(Stop stop) {
    start_host_with_window();
    // Indexing is possible here because start_host_with_window has waited for this line; without
    // it, position_of would point past the end.
    const auto ui_pid = std::stoi(
        log_messages()[position_of(log_messages(), {kUiStarted})].substr(kUiStarted.size()));
    std::optional<pid_t> core_pid;
    // The pid has to be read before stopping, since an orderly exit removes the file that holds
    // it.
    ASSERT_TRUE(eventually([&] { return (core_pid = recorded_core_pid(data_dir_)).has_value(); }));

    stop();
    const auto status = wait_for_exit(*host_, 30s);
    host_.reset();
    ASSERT_TRUE(status.has_value()) << log_dump();
    EXPECT_TRUE(status->success()) << status->code << "/" << status->signal;
    EXPECT_EQ(count_log(kHostStopped), 1u) << log_dump();
    EXPECT_EQ(count_log("core 在 8 秒内没有退出"), 0u) << log_dump();
    EXPECT_FALSE(fs::exists(data_dir_ / "run" / "engine-pids.json"))
        << "the core did not stop in order";
    // A zombie still counts as present for process_gone, so this waits until both processes have
    // been reaped as well.
    EXPECT_TRUE(eventually([&] { return process_gone(*core_pid) && process_gone(ui_pid); }));
    EXPECT_FALSE(fs::exists(socket_path("host")));
    EXPECT_FALSE(fs::exists(socket_path("ui")));
  }
};

TEST_F(OrderlyExit, TwoQuickSigtermsEndTheHostOnce) {
  expect_orderly_exit([&] {
    ASSERT_EQ(::kill(host_->pid(), SIGTERM), 0);
    // The second signal falls into the exit begun by the first and must neither cut it short nor
    // log it twice. The call succeeds even if the host has already ended, because its pid stays
    // taken until the test waits for it.
    ASSERT_EQ(::kill(host_->pid(), SIGTERM), 0);
  });
  EXPECT_THAT(log_messages(), Contains("收到信号 15,开始退出"));
}

TEST_F(OrderlyExit, QuitCommandEndsTheHost) {
  expect_orderly_exit([&] { EXPECT_TRUE(ipc::send_command(data_dir_, "host", "quit")); });
}

TEST_F(HostSession, LookalikeUiFlagsStartTheHost) {
  // Near misses in case, with a value and with a leading space: only the exact "--ui" selects the
  // window role. Each host is quit before the next flag, or the next start would meet one already
  // running.
  for (const std::string flag : {"--UI", "--ui=1", " --ui"}) {
    SCOPED_TRACE(flag);
    auto host = start({flag, "--minimized"});
    ASSERT_TRUE(eventually([&] { return fs::exists(socket_path("host")); })) << log_dump();
    EXPECT_THAT(log_messages(), Contains(host_start_line(host.pid(), true)));
    EXPECT_TRUE(ipc::send_command(data_dir_, "host", "quit"));
    const auto status = wait_for_exit(host, 30s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->success());
  }
  EXPECT_EQ(count_log(kUiStarted), 0u) << "a minimized host opened the window\n" << log_dump();
}

TEST_F(HostSession, MinimizedWithUiFlagRunsTheWindowRole) {
  // "--ui" decides the role even when "--minimized" comes first. No host is involved, so the
  // window's socket is the only one to appear.
  auto window = start({"--minimized", "--ui"});
  EXPECT_TRUE(eventually([&] { return fs::exists(socket_path("ui")); })) << log_dump();
  EXPECT_FALSE(fs::exists(socket_path("host")));
  EXPECT_EQ(count_log("托盘进程启动("), 0u) << log_dump();
  (void)window.kill(SIGKILL);
  (void)window.wait();
}

TEST_F(HostSession, InstallFromOutsideABundleIsRefusedInTheReplyAndWithTheDialog) {
  start_host_with_window();
  // The command carries its arguments on further lines. False here means that the refusal came
  // back in the reply; the dialog is checked separately.
  EXPECT_FALSE(
      ipc::send_command(data_dir_, "host", "install\n  /Applications/.Halvane-update.app"));
  const auto dialogs = stand_ins_->wait_for("osascript", 1);
  ASSERT_EQ(dialogs.size(), 1u) << log_dump();
  // Guards the index of the title, which is the last argument but one; the text is the last.
  ASSERT_GE(dialogs[0].size(), 2u);
  EXPECT_EQ(dialogs[0][dialogs[0].size() - 2], "Halvane 更新失败");
  EXPECT_EQ(dialogs[0].back(),
            "当前不是正式安装的 Halvane，不能在应用内更新。\n\n当前版本没有改动,可以继续使用。");
  EXPECT_THAT(log_messages(),
              Contains("应用内更新被拒绝:当前不是正式安装的 Halvane，不能在应用内更新。"));
  // A refused install leaves the host running.
  EXPECT_EQ(count_log(kHostStopped), 0u);
}

}  // namespace
}  // namespace e2e
