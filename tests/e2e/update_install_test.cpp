#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "host_session.hpp"
#include "macos/ipc/command_client.hpp"
#include "product.hpp"
#include "support/app_bundle.hpp"

namespace e2e {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const fs::path kBin = HALVANE_BIN_DIR;
constexpr std::string_view kNewer = "999.0.0";
constexpr std::string_view kHostStarted = "托盘进程启动(pid ";
constexpr std::string_view kUiStarted = "界面进程已启动(pid ";
constexpr std::string_view kCoreStarted = "core 已拉起(pid ";
constexpr std::string_view kInstalledExit = "托盘进程退出(更新已安装,即将打开新版本)";
constexpr std::string_view kFailedTitle = "Halvane 更新失败";

// The number that follows `prefix` in the n-th (from 1) log message that starts with it.
std::optional<pid_t> pid_in_log(const std::vector<std::string>& messages, std::string_view prefix,
                                std::size_t nth) {
  for (const auto& message : messages) {
    if (message.starts_with(prefix) && --nth == 0) {
      return static_cast<pid_t>(std::stol(message.substr(prefix.size())));
    }
  }
  return std::nullopt;
}

// Waits for a process that this one adopted (it is the child subreaper) and reaps it.
bool reap_adopted(pid_t pid, std::chrono::milliseconds timeout) {
  return eventually([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, timeout);
}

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

// A real host installed as Halvane.app in a folder of the fixture home: the test build of
// halvane (which trusts the bundles tests seal) hard-linked in, the development core and the
// stand-in tools beside it. The host's own bundle is found from its canonical executable path.
class InstalledHost : public HostSession {
 protected:
  void SetUp() override {
    HostSession::SetUp();
    // The relaunched host is started by a shell of the host that ends; it is reparented here.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  }

  void TearDown() override {
    HostSession::TearDown();
    // A host that the relaunch started is stopped also when the test gave up before naming it.
    if (!relaunched_) relaunched_ = pid_in_log(log_messages(), kHostStarted, 2);
    if (relaunched_) {
      EXPECT_TRUE(ipc::send_command(data_dir_, "host", "quit"));
      EXPECT_TRUE(reap_adopted(*relaunched_, 30s)) << "the new host did not stop\n" << log_dump();
    }
  }

  void install_in(const std::string& folder_name) {
    folder_ = home_.path() / folder_name;
    fs::create_directories(folder_);
    test_support::make_bundle(bundle(), bundle_spec(product::kVersion), home_.path());
    program_ = bundle() / "Contents" / "MacOS" / "halvane";
  }

  // A staged bundle of `version`, sealed by the signer the test build trusts.
  void stage(std::string_view version) {
    test_support::make_bundle(staged(), bundle_spec(version), home_.path());
  }

  static test_support::BundleSpec bundle_spec(std::string_view version) {
    test_support::BundleSpec spec;
    spec.version = version;
    spec.executable = kBin / "test-build" / "halvane";
    spec.links_beside_executable = {{"halvane-core", kBin / "halvane-core"},
                                    {"stand-ins", kBin / "stand-ins"}};
    return spec;
  }

  fs::path bundle() const { return folder_ / "Halvane.app"; }
  fs::path staged() const { return folder_ / ".Halvane-update.app"; }
  fs::path old_bundle() const { return folder_ / ".Halvane-old.app"; }

  bool install(const fs::path& path) {
    return ipc::send_command(data_dir_, "host", "install\n" + path.string());
  }

  // The text of the n-th (from 1) failure dialog, after checking its title.
  std::string dialog_text(std::size_t nth) {
    const auto dialogs = stand_ins_->wait_for("osascript", nth, 20s);
    if (dialogs.size() < nth || dialogs[nth - 1].size() < 2) {
      return "(no dialog " + std::to_string(nth) + ")";
    }
    const auto& args = dialogs[nth - 1];
    EXPECT_EQ(args[args.size() - 2], kFailedTitle);
    return args.back();
  }

  fs::path folder_;
  std::optional<pid_t> relaunched_;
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
    EXPECT_TRUE(ipc::send_command(data_dir_, "host", c.request));
    EXPECT_EQ(dialog_text(++shown), std::string(c.failure) + "\n\n当前版本没有改动,可以继续使用。")
        << log_dump();
    EXPECT_EQ(count_log("应用内更新被拒绝:" + std::string(c.failure)),
              c.failure == kWrongPlace ? shown : 1u)
        << log_dump();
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
  fs::current_path(home_.path());
  install_in(GetParam());
  start_host_with_window();
  stage(kNewer);

  ASSERT_TRUE(install(staged()));
  const auto status = wait_for_exit(*host_, 60s);
  host_.reset();
  ASSERT_TRUE(status.has_value()) << log_dump();
  EXPECT_TRUE(status->success()) << status->code << "/" << status->signal;
  EXPECT_THAT(log_messages(), Contains("开始安装更新 " + std::string(kNewer)));
  EXPECT_THAT(log_messages(), Contains(std::string(kInstalledExit)));

  const fs::path installed = fs::canonical(bundle());
  EXPECT_THAT(stand_ins_->wait_for("open", 1, 30s), ElementsAre(ElementsAre(installed.string())));
  ASSERT_TRUE(wait_for_log(kHostStarted, 2)) << log_dump();
  relaunched_ = pid_in_log(log_messages(), kHostStarted, 2);
  ASSERT_TRUE(relaunched_.has_value());
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(*relaunched_) + "/exe"),
            installed / "Contents" / "MacOS" / "halvane");
  EXPECT_TRUE(eventually([&] { return fs::exists(socket_path("host")); })) << log_dump();
  EXPECT_EQ(test_support::plist_version(bundle()), kNewer);
  EXPECT_TRUE(eventually([&] { return !fs::exists(fs::symlink_status(old_bundle())); }));
  EXPECT_FALSE(fs::exists(fs::symlink_status(staged())));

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
    EXPECT_EQ(count_log(kInstalledExit), 0u);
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
