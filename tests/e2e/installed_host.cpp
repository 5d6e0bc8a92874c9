/*
 * Builds an installed bundle for a real host, asks that host over its command socket to install an
 * update, and checks what the update left behind. A test installs first, since that sets the
 * folder from which the bundle, staged and old paths derive, and then starts the host. The
 * relaunched host is no direct child of the test, so its pid is read from the shared log, and this
 * process adopts it in order to reap it at the end.
 */
#include "installed_host.hpp"

#include <gmock/gmock.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include "macos/ipc/command_client.hpp"
#include "product.hpp"
#include "update/install_request.hpp"

namespace e2e {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
constexpr std::string_view kHostStarted = "托盘进程启动(pid ";

// Waits for a process that this one adopted (it is the child subreaper) and reaps it.
bool reap_adopted(pid_t pid, std::chrono::milliseconds timeout) {
  // Until the process is reparented here waitpid gives -1, and while it runs 0; both just mean
  // another poll.
  return eventually([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, timeout);
}
}  // namespace

// Only a matching message counts nth down: with nth 2 the first match leaves 1 and the second
// reaches 0. stol stops at the first character after the digits.
std::optional<pid_t> pid_in_log(const std::vector<std::string>& messages, std::string_view prefix,
                                std::size_t nth) {
  for (const auto& message : messages) {
    if (message.starts_with(prefix) && --nth == 0) {
      return static_cast<pid_t>(std::stol(message.substr(prefix.size())));
    }
  }
  return std::nullopt;
}

void InstalledHost::SetUp() {
  HostSession::SetUp();
  // The relaunched host is started by a shell of the host that ends; it is reparented here.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

void InstalledHost::TearDown() {
  // Start number 1 is the host the test launched, so number 2 is the relaunched one.
  HostSession::TearDown();
  // A host that the relaunch started is stopped also when the test gave up before naming it.
  if (!relaunched_) relaunched_ = pid_in_log(log_messages(), kHostStarted, 2);
  if (relaunched_) {
    EXPECT_TRUE(ipc::send_command(data_dir_, "host", "quit"));
    EXPECT_TRUE(reap_adopted(*relaunched_, 30s)) << "the new host did not stop\n" << log_dump();
  }
  // Switched off only after the reaping: a host orphaned later would pass to another reaper, and
  // waitpid here could not collect it.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 0), 0);
}

void InstalledHost::install_in(const std::string& folder_name) {
  folder_ = home_.path() / folder_name;
  fs::create_directories(folder_);
  test_support::make_bundle(bundle(), bundle_spec(product::kVersion), home_.path());
  // Later starts run the executable inside the bundle, so this must precede starting the host.
  program_ = bundle() / "Contents" / "MacOS" / "halvane";
}

void InstalledHost::stage(std::string_view version) {
  test_support::make_bundle(staged(), bundle_spec(version), home_.path());
}

test_support::BundleSpec InstalledHost::bundle_spec(std::string_view version) {
  test_support::BundleSpec spec;
  spec.version = version;
  spec.executable = kBin / "test-build" / "halvane";
  spec.links_beside_executable = {{"halvane-core", kBin / "halvane-core"},
                                  {"stand-ins", kBin / "stand-ins"}};
  return spec;
}

bool InstalledHost::install(const fs::path& path) {
  return ipc::send_command(data_dir_, "host", "install\n" + path.string(),
                           update::kInstallReplyTimeout);
}

std::string InstalledHost::dialog_text(std::size_t nth) {
  const auto dialogs = stand_ins_->wait_for("osascript", nth, 20s);
  // The size check also keeps size() - 2 below from wrapping around. The placeholder makes the
  // caller's text comparison fail with a readable reason. nth must be at least 1.
  if (dialogs.size() < nth || dialogs[nth - 1].size() < 2) {
    return "(no dialog " + std::to_string(nth) + ")";
  }
  const auto& args = dialogs[nth - 1];
  EXPECT_EQ(args[args.size() - 2], "Halvane 更新失败");
  return args.back();
}

void InstalledHost::expect_new_version_opened(std::string_view version) {
  EXPECT_THAT(log_messages(), ::testing::Contains("托盘进程退出(更新已安装,即将打开新版本)"));
  // Canonical, because the path is compared with what /proc reports for the running executable,
  // where links are already resolved.
  const fs::path installed = fs::canonical(bundle());
  EXPECT_THAT(stand_ins_->wait_for("open", 1, 30s),
              ::testing::ElementsAre(::testing::ElementsAre(installed.string())));
  ASSERT_TRUE(wait_for_log(kHostStarted, 2)) << log_dump();
  // Kept in the member so that TearDown stops this host even if a later check fails.
  relaunched_ = pid_in_log(log_messages(), kHostStarted, 2);
  ASSERT_TRUE(relaunched_.has_value());
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(*relaunched_) + "/exe"),
            installed / "Contents" / "MacOS" / "halvane");
  EXPECT_TRUE(eventually([&] { return fs::exists(socket_path("host")); })) << log_dump();
  EXPECT_EQ(test_support::plist_version(bundle()), version);
  // symlink_status does not follow links, so even a dangling link left at this path would count as
  // present.
  EXPECT_TRUE(eventually([&] { return !fs::exists(fs::symlink_status(old_bundle())); }));
  EXPECT_FALSE(fs::exists(fs::symlink_status(staged())));
}

}  // namespace e2e
