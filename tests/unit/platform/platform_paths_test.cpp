/*
 * Checks where the platform layer finds its helper tools, its own executable, the data folder and
 * the per-user temporary folder. Environment variables are replaced for one scope at a time, and
 * the temporary folder tests run inside a throwaway home. The tool folder override is process-wide
 * state, so the test that sets it also resets it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/app_data_dir.hpp"
#include "platform/executable_path.hpp"
#include "platform/tool_paths.hpp"
#include "platform/user_temp_dir.hpp"
#include "support/fixture_home.hpp"
#include "support/scoped_env.hpp"

namespace {
namespace fs = std::filesystem;

using test_support::ScopedEnv;

TEST(ToolPaths, StandInsBesideTheExecutableUnlessATestPointsElsewhere) {
  const fs::path beside = platform::current_exe_path().parent_path() / "stand-ins";
  EXPECT_EQ(platform::tool_path(platform::Tool::osascript), beside / "osascript");
  EXPECT_EQ(platform::tool_path(platform::Tool::plist_buddy), beside / "PlistBuddy");
  EXPECT_TRUE(fs::exists(platform::tool_path(platform::Tool::open)));

  platform::set_stand_in_dir("/fakes");
  EXPECT_EQ(platform::tool_path(platform::Tool::launchctl), fs::path("/fakes/launchctl"));
  // An empty path ends the override; without this, later tests in the same process would look for
  // tools in /fakes.
  platform::set_stand_in_dir({});
  EXPECT_EQ(platform::tool_path(platform::Tool::launchctl), beside / "launchctl");
}

TEST(CurrentExePath, IsTheRunningTestProgram) {
  // The /proc link ties this check to Linux.
  EXPECT_EQ(platform::current_exe_path(), fs::canonical("/proc/self/exe"));
}

TEST(AppDataDir, FollowsXdgDataHomeThenTheHomeFolder) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/share");
    ScopedEnv home("HOME", "/home/me");
    EXPECT_EQ(platform::app_data_dir("app.halvane.Halvane"),
              fs::path("/data/share/app.halvane.Halvane"));
  }
  // The cast gives the list a single element type; a bare nullptr beside string literals would not
  // compile. Unset, empty and relative values must each fall back to the home folder.
  for (const char* ignored_xdg : {static_cast<const char*>(nullptr), "", "relative/share"}) {
    ScopedEnv xdg("XDG_DATA_HOME", ignored_xdg);
    ScopedEnv home("HOME", "/home/me");
    EXPECT_EQ(platform::app_data_dir("app.halvane.Ostrel"),
              fs::path("/home/me/.local/share/app.halvane.Ostrel"));
  }
}

class UserTempDir : public ::testing::Test {
 protected:
  test_support::FixtureHome home_;
  // Declared after home_ because it reads its path, and therefore destroyed first, while the
  // folder still exists.
  ScopedEnv tmpdir_{"TMPDIR", home_.path().c_str()};
  fs::path expected_ = home_.path() / ("halvane-" + std::to_string(::geteuid()));

  // Looks at the entry itself and does not follow a link, so a link in this place can't pass for
  // its target.
  fs::perms mode() const { return fs::symlink_status(expected_).permissions(); }
};

TEST_F(UserTempDir, CreatesAPrivateFolderAndTightensOneOfOurs) {
  auto dir = platform::user_temp_dir();
  ASSERT_TRUE(dir.has_value()) << dir.error();
  EXPECT_EQ(*dir, expected_);
  EXPECT_EQ(mode(), fs::perms::owner_all);

  // Opens the folder to everyone, so the second call has to tighten an existing folder, not just
  // create one with the right mode.
  fs::permissions(expected_, fs::perms::all);
  ASSERT_TRUE(platform::user_temp_dir().has_value());
  EXPECT_EQ(mode(), fs::perms::owner_all);
}

TEST_F(UserTempDir, RefusesALinkOrAFolderOfAnotherUser) {
  fs::create_directory(home_.path() / "elsewhere");
  fs::create_directory_symlink(home_.path() / "elsewhere", expected_);
  EXPECT_FALSE(platform::user_temp_dir().has_value());

  // Removes the link and not its target, which frees the name for a real folder.
  fs::remove(expected_);
  fs::create_directory(expected_);
  // Giving a folder to another uid needs privileges, so this test fails when run as an ordinary
  // user.
  ASSERT_EQ(::chown(expected_.c_str(), 65534, 65534), 0);
  auto dir = platform::user_temp_dir();
  ASSERT_FALSE(dir.has_value());
  EXPECT_NE(dir.error().find("uid 65534"), std::string::npos);
}

}  // namespace
