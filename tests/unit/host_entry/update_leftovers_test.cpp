/*
 * Checks which executable paths count as lying inside an app bundle, and which bundles the update
 * cleanup deletes beside the running one. The path test is pure text; the cleanup tests work on
 * real folders. Their fixture makes a fresh Applications folder with one installed app, under the
 * same test data home that receives the log. Each cleanup test plants leftovers, runs the cleanup
 * once, then looks at what remains on disk.
 */
#include "macos/host/update_leftovers.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/data_home.hpp"
#include "update/app_bundle.hpp"

namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string log_text() {
  std::ifstream in(test_support::use_test_data_home() / "logs" / "desktop.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class UpdateLeftovers : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test_support::use_test_data_home() / "Applications";
    // Clearing first matters when an earlier run ended before TearDown: its leftovers would mix
    // with this test's.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "Halvane.app" / "Contents" / "MacOS");
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

TEST(AppBundle, OnlyAnExecutableInsideContentsMacOSOfAnAppHasABundle) {
  struct Case {
    fs::path exe;
    std::optional<fs::path> bundle;
  };
  // The match is exact in case and in folder: "Halvane.App", "contents" and "Resources" each break
  // it.
  const std::vector<Case> cases = {
      {"/Applications/Halvane.app/Contents/MacOS/halvane", fs::path("/Applications/Halvane.app")},
      {"/Halvane.app/Contents/MacOS/halvane", fs::path("/Halvane.app")},
      {"/work/build/bin/halvane", std::nullopt},
      {"/Applications/Halvane.App/Contents/MacOS/halvane", std::nullopt},
      {"/Applications/Halvane.app/contents/MacOS/halvane", std::nullopt},
      {"/Applications/Halvane.app/Contents/Resources/halvane", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto bundle = update::app_bundle_of(c.exe);
    if (c.bundle) {
      EXPECT_EQ(bundle.value_or("(none)"), *c.bundle) << c.exe;
    } else {
      // error() may be read only when there is no value, so a failure here has to end the test.
      ASSERT_FALSE(bundle.has_value()) << c.exe;
      EXPECT_EQ(bundle.error(), "当前不是正式安装的 Halvane，不能在应用内更新。");
    }
  }
}

TEST_F(UpdateLeftovers, RemovesTheStagedAndOldBundlesButNotWhatALinkPointsAt) {
  fs::create_directories(folder_ / ".Halvane-update.app" / "Contents");
  std::ofstream(folder_ / ".Halvane-update.app" / "Contents" / "Info.plist") << "x";
  const fs::path elsewhere = folder_ / "elsewhere";
  fs::create_directories(elsewhere / "keep");
  fs::create_directory_symlink(elsewhere, folder_ / ".Halvane-old.app");

  halvane::host::clean_update_leftovers_beside(folder_ / "Halvane.app");

  // symlink_status looks at the link itself. Following it would make a link whose target was
  // deleted look like a removed link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder_ / ".Halvane-update.app")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder_ / ".Halvane-old.app")));
  EXPECT_TRUE(fs::exists(elsewhere / "keep"));
  EXPECT_TRUE(fs::exists(folder_ / "Halvane.app" / "Contents" / "MacOS"));
  const std::string log = log_text();
  EXPECT_THAT(log, HasSubstr("已清理上次更新留下的 " + (folder_ / ".Halvane-update.app").string()));
  EXPECT_THAT(log, HasSubstr("已清理上次更新留下的 " + (folder_ / ".Halvane-old.app").string()));
}

TEST_F(UpdateLeftovers, NeverRemovesTheRunningBundleItself) {
  // The running bundle has the very name of a staged update, so the name alone would mark it for
  // deletion.
  const fs::path running = folder_ / ".Halvane-update.app";
  fs::create_directories(running / "Contents" / "MacOS");
  fs::create_directories(folder_ / ".Halvane-old.app");

  halvane::host::clean_update_leftovers_beside(running);

  EXPECT_TRUE(fs::exists(running / "Contents" / "MacOS"));
  EXPECT_FALSE(fs::exists(folder_ / ".Halvane-old.app"));
}
}  // namespace
