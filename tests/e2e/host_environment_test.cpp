// The host in surroundings a user's machine may give it: no core where it looks but one in the
// current folder, and no display at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "autostart/launch_agent.hpp"
#include "host_session.hpp"
#include "macos/ipc/command_client.hpp"
#include "support/file_text.hpp"
#include "support/hostile_core.hpp"
#include "support/scoped_cwd.hpp"

namespace e2e {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

sys::Child spawn_host(const fs::path& program, const std::vector<std::string>& args, Env env) {
  sys::SpawnOptions options;
  options.program = program;
  options.args = args;
  options.env = std::move(env);
  options.out = sys::Stdio::null;
  options.err = sys::Stdio::null;
  auto child = sys::spawn(options);
  if (!child) throw std::runtime_error("cannot start halvane: " + child.error().message());
  return std::move(*child);
}

// The host's executable alone in a folder, with the stand-in tools beside it but no core.
fs::path lone_host(const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path bin(HALVANE_BIN_DIR);
  std::error_code linked;
  fs::create_hard_link(bin / "halvane", folder / "halvane", linked);
  if (linked) fs::copy_file(bin / "halvane", folder / "halvane");
  fs::create_directory_symlink(bin / "stand-ins", folder / "stand-ins");
  return folder / "halvane";
}

TEST_F(HostSession, ACoreInTheCurrentFolderIsNeverRun) {
  const fs::path program = lone_host(home_.path() / "app");
  const fs::path current = home_.path() / "downloads";
  fs::create_directories(current);
  const fs::path ran = home_.path() / "ran";
  std::ofstream(current / "halvane-core")
      << "#!/bin/sh\ntouch '" << ran.string() << "'\nsleep 60\n";
  fs::permissions(current / "halvane-core", fs::perms::owner_all);

  {
    const test_support::ScopedCwd in_downloads(current);
    host_.emplace(spawn_host(program, {"--minimized"},
                             {{"QT_QPA_PLATFORM", "offscreen"},
                              {"PATH", "/usr/bin:/bin:.:downloads"},
                              {"OSTREL_CORE", std::nullopt}}));
  }

  const auto dialogs = stand_ins_->wait_for("osascript", 1);
  ASSERT_EQ(dialogs.size(), 1u) << log_dump();
  EXPECT_THAT(dialogs[0].back(),
              ::testing::HasSubstr("Halvane 的数据位置被其他程序占用或无法准备"));
  EXPECT_TRUE(wait_for_log("启动 core 失败:")) << log_dump();
  EXPECT_THAT(log_messages(), ::testing::Contains(::testing::HasSubstr("(路径 halvane-core)")))
      << log_dump();
  EXPECT_FALSE(fs::exists(ran)) << "the core of the current folder was started";
}

TEST_F(HostSession, WithoutADisplayTheHostRunsTheCoreAndAnswersQuit) {
  host_.emplace(spawn_host(fs::path(HALVANE_BIN_DIR) / "halvane", {"--minimized"},
                           {{"QT_QPA_PLATFORM", std::nullopt},
                            {"DISPLAY", std::nullopt},
                            {"WAYLAND_DISPLAY", std::nullopt}}));
  ASSERT_TRUE(wait_for_log("core 已拉起(pid ")) << log_dump();
  ASSERT_TRUE(eventually([&] { return fs::exists(socket_path("host")); })) << log_dump();
  EXPECT_EQ(count_log("没有可用的显示"), 1u) << log_dump();
  ASSERT_TRUE(ipc::send_command(data_dir_, "host", "quit"));
  const auto status = wait_for_exit(*host_, 30s);
  host_.reset();
  ASSERT_TRUE(status.has_value()) << log_dump();
  EXPECT_TRUE(status->success()) << status->code << "/" << status->signal << "\n" << log_dump();
}

using test_support::file_text;

// At its start the host logs where the data moved from and points a login item that names an
// older copy of the app at this one; "refresh" reads the login item again.
TEST_F(HostSession, StartUpkeepAndRefresh) {
  std::ofstream(data_dir_ / "data-dir-migrated.txt") << "version=1\nfrom=/old/place\n";
  ASSERT_TRUE(autostart::write_launch_agent("/Applications/Old.app/Contents/MacOS/halvane"));
  const fs::path plist = home_.path() / "Library" / "LaunchAgents" / "app.halvane.desktop.plist";
  host_.emplace(start({"--minimized"}));
  ASSERT_TRUE(eventually([&] { return fs::exists(socket_path("host")); })) << log_dump();
  EXPECT_EQ(count_log("数据目录已迁移:/old/place → " + data_dir_.string()), 1u) << log_dump();
  EXPECT_EQ(file_text(plist),
            autostart::launch_agent_plist_text(fs::path(HALVANE_BIN_DIR) / "halvane"));

  // Building the menu reads the login item too; count from there.
  ASSERT_TRUE(eventually([&] {
    return count_log("托盘图标已创建") + count_log("创建托盘失败:") > 0;
  })) << log_dump();
  const auto reads = stand_ins_->args_of("launchctl").size();
  ASSERT_TRUE(ipc::send_command(data_dir_, "host", "refresh"));
  EXPECT_GT(stand_ins_->wait_for("launchctl", reads + 1).size(), reads) << log_dump();
}

// Without a window the poller asks for the status every ten seconds; "refresh" has it ask at once.
TEST_F(HostSession, RefreshWakesTheStatusPoller) {
  constexpr std::string_view kStatus = "GET /v1/status";
  use_core(test_support::HostileCore::program());
  env_.emplace_back("HOSTILE_CORE_MODE", "healthy");
  host_.emplace(start({"--minimized"}));
  ASSERT_TRUE(test_support::wait_for_hostile_request(data_dir_, kStatus)) << log_dump();

  for (int round = 0; round < 3; ++round) {
    const auto polls = static_cast<std::size_t>(
        std::ranges::count(test_support::hostile_requests(data_dir_), kStatus));
    ASSERT_TRUE(ipc::send_command(data_dir_, "host", "refresh"));
    // Well inside the ten seconds after the poll just seen.
    ASSERT_TRUE(test_support::wait_for_hostile_request(data_dir_, kStatus, polls + 1, 6s))
        << "round " << round << "\n"
        << log_dump();
  }
  ASSERT_TRUE(ipc::send_command(data_dir_, "host", "quit"));
  const auto status = wait_for_exit(*host_, 30s);
  host_.reset();
  ASSERT_TRUE(status.has_value()) << log_dump();
  EXPECT_TRUE(status->success());
}

}  // namespace
}  // namespace e2e
