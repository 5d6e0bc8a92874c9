#include "macos/host/update_install.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/data_home.hpp"

namespace {
namespace fs = std::filesystem;
using halvane::host::locate_staged_bundle_beside;

class StagedBundle : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test_support::use_test_data_home() / "Applications";
    fs::remove_all(folder_);
    fs::create_directories(installed() / "Contents" / "MacOS");
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path installed() const { return folder_ / "Halvane.app"; }
  fs::path staged() const { return folder_ / ".Halvane-update.app"; }

  fs::path folder_;
};

TEST_F(StagedBundle, OnlyTheStagedFolderBesideTheInstalledBundleIsAccepted) {
  fs::create_directories(staged() / "Contents");
  fs::create_directories(folder_ / "elsewhere" / ".Halvane-update.app" / "Contents");
  const std::string wrong = "更新文件有问题，已取消更新。请重新检查更新。";
  struct Case {
    std::string requested;
    std::string error;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {staged().string(), ""},
      {(folder_ / "." / ".Halvane-update.app").string(), wrong},
      {folder_.string() + "//.Halvane-update.app", ""},
      {"", wrong},
      {(folder_ / "elsewhere" / ".Halvane-update.app").string(), wrong},
      {installed().string(), wrong},
      {".Halvane-update.app", wrong},
  };
  for (const auto& c : cases) {
    const auto located = locate_staged_bundle_beside(installed(), c.requested);
    if (c.error.empty()) {
      ASSERT_TRUE(located.has_value()) << c.requested << ": " << located.error();
      EXPECT_EQ(located->staged, staged());
      EXPECT_EQ(located->installed, installed());
    } else {
      ASSERT_FALSE(located.has_value()) << c.requested;
      EXPECT_EQ(located.error(), c.error) << c.requested;
    }
  }
}

TEST_F(StagedBundle, TheStagedPlaceMustHoldARealFolder) {
  const std::string missing = "找不到准备好的新版本，请重新检查更新。";
  EXPECT_EQ(locate_staged_bundle_beside(installed(), staged().string()).error(), missing);

  std::ofstream(staged()) << "not a bundle";
  EXPECT_EQ(locate_staged_bundle_beside(installed(), staged().string()).error(), missing);
  fs::remove(staged());

  fs::create_directories(folder_ / "real");
  fs::create_directory_symlink(folder_ / "real", staged());
  EXPECT_EQ(locate_staged_bundle_beside(installed(), staged().string()).error(), missing);
}
}  // namespace
