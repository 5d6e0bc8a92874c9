/*
 * Checks that a role in a data home is locked by one process at a time, with testctl children as
 * the other processes. A child reports "held" or "busy" on its standard output, and reading that
 * line is what puts the processes in order. Locks taken by the test process itself outlast a test
 * body, so the tests that take one use the fixture that releases them. The rest covers file modes,
 * kept content, a missing lock file and a run folder that cannot be created.
 */
#include "macos/ipc/instance_lock.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "macos/ipc/instance_role.hpp"
#include "support/data_home.hpp"
#include "support/fixture_home.hpp"
#include "support/stand_in_log.hpp"
#include "testctl.hpp"

namespace fs = std::filesystem;

namespace {
// The locks a test takes are given back when it ends, as its process would give them at exit.
class InstanceLock : public ::testing::Test {
 protected:
  ~InstanceLock() override { ipc::release_instance_locks(); }
};

// SIGKILL gives the first process no chance to clean up, so a lock found free afterwards was given
// back by the system and not by the holder's own code.
TEST_F(InstanceLock, SecondProcessFindsTheRoleHeldUntilTheFirstIsKilled) {
  test_support::FixtureHome home;
  const fs::path data = home.path() / "data";
  sys::Child first = start_testctl({"hold", data, std::string(ipc::kHostLockRole)});
  // Without waiting for this line, the second child could win the lock.
  ASSERT_EQ(read_line(first.stdout_fd()), "held");

  sys::Child second = start_testctl({"hold", data, "host"});
  EXPECT_EQ(read_line(second.stdout_fd()), "busy");
  EXPECT_TRUE(ipc::instance_lock_held(data, "host"));
  EXPECT_FALSE(ipc::instance_lock_held(data, "ui"));
  EXPECT_FALSE(ipc::acquire_instance_lock(data, ipc::kHostLockRole));

  ASSERT_TRUE(first.kill(SIGKILL).has_value());
  // The signal takes effect asynchronously; the lock is sure to be free once the process has
  // ended.
  ASSERT_TRUE(first.wait().has_value());
  EXPECT_FALSE(ipc::instance_lock_held(data, "host"));
  EXPECT_TRUE(ipc::acquire_instance_lock(data, ipc::kHostLockRole));
  // Our own lock is another process's "held" from now on.
  sys::Child third = start_testctl({"hold", data, "host"});
  EXPECT_EQ(read_line(third.stdout_fd()), "busy");
}

TEST_F(InstanceLock, LockFileIsPrivateAndTheRunFolderTightened) {
  test_support::FixtureHome home;
  const fs::path data = home.path() / "data";
  fs::create_directories(data / "run");
  ::chmod((data / "run").c_str(), 0777);
  // With mask 0 the modes checked below come from the code alone. A mask of 077 would turn a 0666
  // request into 0600 and let the test pass by luck.
  const mode_t old_mask = ::umask(0);
  const bool held = ipc::acquire_instance_lock(data, ipc::kUiLockRole);
  ::umask(old_mask);
  // Checked after the mask is restored, because a failed ASSERT returns at once and would leave
  // later tests with mask 0.
  ASSERT_TRUE(held);
  struct stat run {
  }, lock{};
  ASSERT_EQ(::stat((data / "run").c_str(), &run), 0);
  ASSERT_EQ(::stat((data / "run" / "ui.lock").c_str(), &lock), 0);
  EXPECT_EQ(run.st_mode & 07777, 0700u);
  EXPECT_EQ(lock.st_mode & 07777, 0600u);
}

TEST_F(InstanceLock, ExistingLockFileKeepsItsContent) {
  test_support::FixtureHome home;
  const fs::path data = home.path() / "data";
  fs::create_directories(data / "run");
  { std::ofstream(data / "run" / "host.lock") << "left by an older version"; }
  ASSERT_TRUE(ipc::acquire_instance_lock(data, "host"));
  // The text written above is 24 bytes; an open that truncates the file would give 0.
  EXPECT_EQ(fs::file_size(data / "run" / "host.lock"), 24u);
}

TEST(InstanceLockHeld, MissingLockFileIsFreeAndNothingIsCreated) {
  test_support::FixtureHome home;
  const fs::path data = home.path() / "data";
  // Not even the data home exists here, so the query has to answer without creating a folder or
  // file.
  EXPECT_FALSE(ipc::instance_lock_held(data, "ui"));
  EXPECT_FALSE(fs::exists(data));
}

TEST(AcquireInstanceLock, UnusableRunFolderIsReportedEverywhereAndTreatedAsHeld) {
  const fs::path log = test_support::use_test_data_home() / "logs" / "desktop.log";
  test_support::FixtureHome home;
  test_support::StandInLog dialogs(home.path());
  const fs::path data = home.path() / "data";
  fs::create_directories(data);
  { std::ofstream(data / "run") << "a file where the folder belongs"; }

  testing::internal::CaptureStderr();
  EXPECT_FALSE(ipc::acquire_instance_lock(data, "host"));
  // The stand-in dialog tool writes to standard error after our line.
  const std::string stderr_text = testing::internal::GetCapturedStderr();
  const std::string error = stderr_text.substr(0, stderr_text.find('\n'));

  const std::string prefix = "无法创建运行目录或实例锁:" + (data / "run").string() + ":";
  EXPECT_TRUE(error.starts_with(prefix)) << error;
  EXPECT_TRUE(error.ends_with("。请检查数据目录的权限。")) << error;
  std::ifstream lines(log);
  const std::string logged((std::istreambuf_iterator<char>(lines)), {});
  // The log must hold the same line as standard error, word for word.
  EXPECT_NE(logged.find(error), std::string::npos) << logged;
  const auto shown = dialogs.args_of("osascript");
  ASSERT_EQ(shown.size(), 1u);
  // The first six arguments are left open. Title and text must follow "--" as separate arguments,
  // and the text names no path, unlike the line on standard error.
  EXPECT_THAT(shown[0], testing::ElementsAre(testing::_, testing::_, testing::_, testing::_,
                                             testing::_, testing::_, "--", "Halvane",
                                             "Halvane 没能启动：无法保存运行所需的文件。"
                                             "请检查用户文件夹的权限后重试。"));
}

}  // namespace
