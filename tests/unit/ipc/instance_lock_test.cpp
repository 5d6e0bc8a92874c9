#include "macos/ipc/instance_lock.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "macos/ipc/instance_role.hpp"
#include "peer_process.hpp"
#include "support/fixture_home.hpp"

namespace fs = std::filesystem;

namespace {
TEST(InstanceLock, SecondProcessFindsTheRoleHeldUntilTheFirstIsKilled) {
  test_support::FixtureHome home;
  const fs::path data = home.path() / "data";
  PeerProcess first({"hold", data, std::string(ipc::kHostLockRole)});
  ASSERT_EQ(first.read_line(), "held");

  PeerProcess second({"hold", data, "host"});
  EXPECT_EQ(second.read_line(), "busy");
  EXPECT_TRUE(ipc::instance_lock_held(data, "host"));
  EXPECT_FALSE(ipc::instance_lock_held(data, "ui"));
  EXPECT_FALSE(ipc::acquire_instance_lock(data, ipc::kHostLockRole));

  first.kill(SIGKILL);
  first.wait();
  EXPECT_FALSE(ipc::instance_lock_held(data, "host"));
  EXPECT_TRUE(ipc::acquire_instance_lock(data, ipc::kHostLockRole));
  // Our own lock is another process's "held" from now on.
  PeerProcess third({"hold", data, "host"});
  EXPECT_EQ(third.read_line(), "busy");
}

TEST(InstanceLock, LockFileIsPrivateAndTheRunFolderTightened) {
  test_support::FixtureHome home;
  const fs::path data = home.path() / "data";
  fs::create_directories(data / "run");
  ::chmod((data / "run").c_str(), 0777);
  const mode_t old_mask = ::umask(0);
  const bool held = ipc::acquire_instance_lock(data, ipc::kUiLockRole);
  ::umask(old_mask);
  ASSERT_TRUE(held);
  struct stat run {
  }, lock{};
  ASSERT_EQ(::stat((data / "run").c_str(), &run), 0);
  ASSERT_EQ(::stat((data / "run" / "ui.lock").c_str(), &lock), 0);
  EXPECT_EQ(run.st_mode & 07777, 0700u);
  EXPECT_EQ(lock.st_mode & 07777, 0600u);
}

TEST(InstanceLock, ExistingLockFileKeepsItsContent) {
  test_support::FixtureHome home;
  const fs::path data = home.path() / "data";
  fs::create_directories(data / "run");
  { std::ofstream(data / "run" / "host.lock") << "left by an older version"; }
  ASSERT_TRUE(ipc::acquire_instance_lock(data, "host"));
  EXPECT_EQ(fs::file_size(data / "run" / "host.lock"), 24u);
}

TEST(InstanceLockHeld, MissingLockFileIsFreeAndNothingIsCreated) {
  test_support::FixtureHome home;
  const fs::path data = home.path() / "data";
  EXPECT_FALSE(ipc::instance_lock_held(data, "ui"));
  EXPECT_FALSE(fs::exists(data));
}

TEST(AcquireInstanceLock, UnusableRunFolderIsReportedAndTreatedAsHeld) {
  test_support::FixtureHome home;
  const fs::path data = home.path() / "data";
  fs::create_directories(data);
  { std::ofstream(data / "run") << "a file where the folder belongs"; }
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ipc::acquire_instance_lock(data, "host"));
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(error.starts_with("无法创建运行目录或实例锁:" + (data / "run").string() + ":"))
      << error;
  EXPECT_TRUE(error.ends_with("。请检查数据目录的权限。\n")) << error;
}

}  // namespace
