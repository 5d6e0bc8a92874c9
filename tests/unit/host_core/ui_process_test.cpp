#include "macos/host/ui_process.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <optional>

#include "host_fixture.hpp"
#include "macos/ipc/command_server.hpp"
#include "macos/ipc/instance_lock.hpp"
#include "macos/ipc/instance_role.hpp"
#include "macos/ipc/run_paths.hpp"
#include "sys/child.hpp"

namespace {
namespace fs = std::filesystem;
using halvane::host::UiProcess;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// A host whose "--ui" process is the UI stand-in, with the calls it makes to the menu recorded.
struct UiHost {
  // The callbacks capture `this`, so a UiHost has to stay where it was built; the atomic member
  // already rules out copies.
  UiHost()
      : data_dir(host_test::data_dir()),
        ui({.ui_exe = [] { return host_test::ui_stand_in(); },
            .wake_tray_poller = [this] { ++wakes; },
            .post_activate_app = [this](pid_t pid) { activated.push_back(pid); }}) {}

  const fs::path& data_dir;
  std::atomic<int> wakes{0};
  std::vector<pid_t> activated;
  UiProcess ui;
};

// Compares whole notes, so the pid inside one ties it to a single process. Another process writes
// them, hence the polling; false means the time-out passed.
bool stand_in_noted(const std::string& note) {
  return host_test::wait_until([&] {
    const auto notes = host_test::ui_stand_in_notes();
    return std::ranges::find(notes, note) != notes.end();
  });
}

fs::path ui_socket() { return ipc::command_socket_path(host_test::data_dir(), "ui").value(); }

// The locks a test takes are given back when it ends, as its process would give them at exit.
class ShowUi : public ::testing::Test {
 protected:
  ~ShowUi() override { ipc::release_instance_locks(); }
};

TEST_F(ShowUi, StartsTheUiOnceAndThenAsksItToComeToTheFront) {
  UiHost host;
  host.ui.show_ui();
  const pid_t pid = host.ui.ui_pid().value();
  ASSERT_TRUE(stand_in_noted("ready " + std::to_string(pid)));
  EXPECT_EQ(host_test::log_count("界面进程已启动(pid " + std::to_string(pid) + ")"), 1u);
  EXPECT_EQ(host.wakes, 1);

  host.ui.show_ui();

  EXPECT_TRUE(stand_in_noted("show " + std::to_string(pid)));
  EXPECT_THAT(host_test::child_processes(), SizeIs(1));
  // The count follows starts, not calls: it is still 1 after the second show_ui, which only sent a
  // request over the socket.
  EXPECT_EQ(host.wakes, 1);
  EXPECT_THAT(host.activated, IsEmpty());

  host.ui.stop_ui();
  EXPECT_FALSE(fs::exists(ui_socket()));
  EXPECT_FALSE(host.ui.ui_pid());
  // The table also lists zombies, so an empty one shows that stop_ui waited for the child as well
  // as ending it.
  EXPECT_THAT(host_test::child_processes(), IsEmpty());
}

TEST_F(ShowUi, UiChildThatUiSockCannotReachIsActivatedByItsPid) {
  UiHost host;
  host.ui.show_ui();
  const pid_t pid = host.ui.ui_pid().value();
  ASSERT_TRUE(stand_in_noted("ready " + std::to_string(pid)));
  fs::remove(ui_socket());

  host.ui.show_ui();

  EXPECT_THAT(host.activated, ElementsAre(pid));
  EXPECT_THAT(host_test::child_processes(), SizeIs(1));
  host.ui.stop_ui();
  EXPECT_THAT(host_test::child_processes(), IsEmpty());
}

TEST_F(ShowUi, UiThatEndedIsStartedAgain) {
  UiHost host;
  host.ui.show_ui();
  const pid_t first = host.ui.ui_pid().value();
  ASSERT_TRUE(stand_in_noted("ready " + std::to_string(first)));
  ::kill(first, SIGKILL);
  // The child has ended but is not yet reaped, so its pid still exists; ui_running must not take
  // that for a live UI.
  ASSERT_TRUE(host_test::wait_for_zombie(first));
  EXPECT_FALSE(host.ui.ui_running());

  host.ui.show_ui();

  const pid_t second = host.ui.ui_pid().value();
  EXPECT_NE(second, first);
  EXPECT_TRUE(stand_in_noted("ready " + std::to_string(second)));
  EXPECT_EQ(host.wakes, 2);
  host.ui.stop_ui();
  EXPECT_THAT(host_test::child_processes(), IsEmpty());
}

// A UI process left from an earlier host: killed at the end of the test, whatever happens.
class ForeignUi {
 public:
  ForeignUi() {
    // Called for its effect alone: the data home has to be set up before the child that uses it
    // starts.
    host_test::data_dir();
    sys::SpawnOptions options;
    options.program = host_test::ui_stand_in();
    options.args = {"--ui"};
    child_.emplace(sys::spawn(options).value());
  }
  ~ForeignUi() {
    (void)child_->kill(SIGKILL);
    (void)child_->wait();
  }
  std::string pid() const { return std::to_string(child_->pid()); }

 private:
  std::optional<sys::Child> child_;
};

TEST_F(ShowUi, UiThatThisHostDidNotStartGetsShowAndNoSecondUiStarts) {
  ForeignUi foreign;
  const std::string pid = foreign.pid();
  ASSERT_TRUE(stand_in_noted("ready " + pid));
  UiHost host;

  host.ui.show_ui();

  EXPECT_TRUE(stand_in_noted("show " + pid));
  EXPECT_FALSE(host.ui.ui_pid());
  // The one child is the foreign UI, spawned by this test itself; a second UI would make it two.
  EXPECT_THAT(host_test::child_processes(), SizeIs(1));
  EXPECT_EQ(host.wakes, 0);
}

TEST_F(ShowUi, UnreachableUiThatThisHostDidNotStartIsOnlyLogged) {
  // Holding the lock without serving a socket looks like a UI that runs but cannot be reached. The
  // fixture's destructor gives the lock back.
  ASSERT_TRUE(ipc::acquire_instance_lock(host_test::data_dir(), ipc::kUiLockRole));
  UiHost host;
  host.ui.show_ui();
  EXPECT_EQ(host_test::log_count("界面已在运行但不是托盘启动的,且 ui.sock 不可用,无法前置"), 1u);
  EXPECT_THAT(host_test::child_processes(), IsEmpty());
}

TEST_F(ShowUi, UiThatCannotBeStartedIsReportedAndTheMenuStaysUsable) {
  host_test::data_dir();
  UiProcess ui(host_test::ui_at("/nonexistent/halvane"));
  ::testing::internal::CaptureStderr();
  ui.show_ui();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "启动界面失败:No such file or directory\n");
  EXPECT_EQ(host_test::log_count("启动界面失败:No such file or directory"), 1u);
  EXPECT_FALSE(ui.ui_pid());
}

TEST(StopUi, WithoutAUiChildLeavesTheSocketAlone) {
  host_test::data_dir();
  // Here the socket belongs to this process, so a stop_ui that has no child must not delete it.
  ASSERT_TRUE(ipc::start_ui_command_server(host_test::data_dir(), ipc::kUiRole));
  UiProcess ui;
  ui.stop_ui();
  EXPECT_TRUE(fs::exists(ui_socket()));
}

}  // namespace
