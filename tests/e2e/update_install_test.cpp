#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "installed_host.hpp"
#include "macos/ipc/command_client.hpp"
#include "product.hpp"
#include "support/app_bundle.hpp"
#include "support/scoped_cwd.hpp"
#include "update/install_request.hpp"

namespace e2e {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;

constexpr std::string_view kNewer = "999.0.0";
constexpr std::string_view kCoreStarted = "core 已拉起(pid ";

// A file that even root cannot delete until the object goes.
class ImmutableFile {
 public:
  explicit ImmutableFile(const fs::path& path) : path_(path) {
    std::ofstream(path_) << "kept";
    set(true);
  }
  ~ImmutableFile() { set(false); }
  ImmutableFile(const ImmutableFile&) = delete;
  ImmutableFile& operator=(const ImmutableFile&) = delete;
  bool holds() const { return holds_; }

 private:
  void set(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      holds_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 && on;
    }
    if (fd >= 0) ::close(fd);
  }

  fs::path path_;
  bool holds_ = false;
};

TEST_F(InstalledHost, RefusedInstallsChangeNothingAndSayTheVersionCanStillBeUsed) {
  install_in("Applications");
  start_host_with_window();
  std::optional<pid_t> core;
  ASSERT_TRUE(eventually([&] { return (core = recorded_core_pid(data_dir_)).has_value(); }));
  // A bundle that would pass every check, but not at the staged place.
  const fs::path elsewhere = home_.path() / "Elsewhere" / ".Halvane-update.app";
  fs::create_directories(elsewhere.parent_path());
  test_support::make_bundle(elsewhere, bundle_spec(kNewer), home_.path());
  stage("0.0.55");

  constexpr std::string_view kWrongPlace = "更新文件有问题，已取消更新。请重新检查更新。";
  constexpr std::string_view kNotNewer = "没有找到更新的版本，已取消更新。";
  const struct {
    std::string request;
    std::string_view failure;
  } cases[] = {
      {"install", kWrongPlace},
      {"install\n" + elsewhere.string(), kWrongPlace},
      {"install\n" + staged().string(), kNotNewer},
  };
  std::size_t shown = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    // Each is refused in its reply; while the previous dialog is still open a refusal shows
    // none, so the request is repeated until this one has its own.
    ++shown;
    EXPECT_TRUE(eventually([&] {
      EXPECT_FALSE(ipc::send_command(data_dir_, "host", c.request, update::kInstallReplyTimeout));
      return stand_ins_->wait_for("osascript", shown, 200ms).size() >= shown;
    })) << log_dump();
    EXPECT_EQ(dialog_text(shown), std::string(c.failure) + "\n\n当前版本没有改动,可以继续使用。")
        << log_dump();
    EXPECT_GE(count_log("应用内更新被拒绝:" + std::string(c.failure)), 1u) << log_dump();
  }

  EXPECT_THAT(log_messages(), Contains("更新:更新文件的位置不对(),已忽略"));
  EXPECT_THAT(log_messages(), Contains("更新:准备好的版本 0.0.55 不比当前版本新,已放弃更新"));
  EXPECT_EQ(recorded_core_pid(data_dir_), core);
  EXPECT_FALSE(process_gone(*core));
  EXPECT_EQ(count_log(kCoreStarted), 1u) << log_dump();
  EXPECT_EQ(count_log("托盘进程退出"), 0u) << log_dump();
  EXPECT_EQ(test_support::plist_version(bundle()), product::kVersion);
  EXPECT_EQ(test_support::plist_version(staged()), "0.0.55") << "a refused bundle stays staged";
  EXPECT_TRUE(host_->try_wait().value() == std::nullopt) << "the host ended";
}

// Shell words in the folder's name must stay text: nothing may run "touch x".
class SuccessfulInstall : public InstalledHost,
                          public ::testing::WithParamInterface<std::string> {};

TEST_P(SuccessfulInstall, ReplacesTheBundleAndOpensTheNewVersion) {
  // The relaunch shell starts in this folder, so an x made by a word of the path would lie here.
  const test_support::ScopedCwd in_home(home_.path());
  install_in(GetParam());
  start_host_with_window();
  stage(kNewer);

  ASSERT_TRUE(install(staged()));
  const auto status = wait_for_exit(*host_, 60s);
  host_.reset();
  ASSERT_TRUE(status.has_value()) << log_dump();
  EXPECT_TRUE(status->success()) << status->code << "/" << status->signal;
  EXPECT_THAT(log_messages(), Contains("开始安装更新 " + std::string(kNewer)));

  expect_new_version_opened(kNewer);
  EXPECT_FALSE(fs::exists(home_.path() / "x"));
  EXPECT_FALSE(fs::exists(folder_ / "x"));
}

INSTANTIATE_TEST_SUITE_P(Folders, SuccessfulInstall,
                         ::testing::Values("Applications", "a \"b\" $(touch x)"));

class FailedInstall : public InstalledHost {
 protected:
  // Installs a newer bundle and checks that the failure put everything back: the old version at
  // its place and running again with a new core and a new window, the staged one gone.
  void expect_rolled_back(std::string_view failure) {
    start_host_with_window();
    std::optional<pid_t> core;
    ASSERT_TRUE(eventually([&] { return (core = recorded_core_pid(data_dir_)).has_value(); }));
    const auto ui = pid_in_log(log_messages(), kUiStarted, 1);
    stage(kNewer);

    ASSERT_TRUE(install(staged()));
    EXPECT_EQ(dialog_text(1), std::string(failure) + "\n\n当前版本没有改动,已恢复运行。")
        << log_dump();
    EXPECT_THAT(log_messages(), Contains("更新失败:" + std::string(failure)));
    EXPECT_EQ(test_support::plist_version(bundle()), product::kVersion);
    EXPECT_FALSE(fs::exists(fs::symlink_status(staged())));
    EXPECT_TRUE(wait_for_log(kCoreStarted, 2)) << log_dump();
    EXPECT_TRUE(wait_for_log(kUiStarted, 2)) << log_dump();
    EXPECT_TRUE(eventually([&] {
      const auto now = recorded_core_pid(data_dir_);
      return now && *now != *core && process_gone(*core);
    })) << log_dump();
    EXPECT_TRUE(process_gone(*ui));
    EXPECT_TRUE(eventually([&] { return fs::exists(socket_path("ui")); })) << log_dump();
    EXPECT_TRUE(host_->try_wait().value() == std::nullopt) << "the host ended";
    EXPECT_EQ(count_log("托盘进程退出"), 0u);
  }
};

TEST_F(FailedInstall, ARefusedSecondRenamePutsTheOldBundleBack) {
  install_in("Applications");
  env_ = {{"LD_PRELOAD", (kBin / "test-tools" / "refused_rename.so").string()},
          {"HALVANE_REFUSED_RENAME", ".Halvane-update.app"}};
  expect_rolled_back("无法放入新版本。请重试，或到官网下载最新安装包。");
  EXPECT_THAT(log_messages(), Contains(HasSubstr("更新:无法放入新版本:")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(old_bundle())));
}

TEST_F(FailedInstall, AnOldBundleThatCannotGoFailsBeforeAnyRename) {
  install_in("Applications");
  fs::create_directories(old_bundle() / "Contents");
  ImmutableFile stuck(old_bundle() / "Contents" / "stuck");
  if (!stuck.holds()) GTEST_SKIP() << "this file system keeps no immutable flag";
  expect_rolled_back("无法清理上次更新留下的旧版本。请重启电脑后再试。");
  EXPECT_THAT(log_messages(), Contains(HasSubstr("更新:无法清理上次留下的旧版本 ")));
  EXPECT_EQ(count_log("更新:无法移开当前版本"), 0u);
  EXPECT_TRUE(fs::exists(old_bundle() / "Contents" / "stuck"));
}

}  // namespace
}  // namespace e2e
