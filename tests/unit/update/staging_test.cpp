#include "update/staging.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/data_home.hpp"
#include "support/stand_in_log.hpp"
#include "update/download.hpp"
#include "update_fixture.hpp"

namespace {
namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using update_test::BundleSpec;
using update_test::failure_of;

// Shared by the four cases where the seal does not hold; the user is not told which one it was.
const std::string kNotSigned = "新版本没有通过安全校验，已取消更新。请到官网下载最新安装包。";

class Staging : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = test_support::use_test_data_home() / "staging-work";
    fs::remove_all(work_);
    fs::create_directories(work_);
    // temp_dir_ is built with the fixture, before SetUp, so TMPDIR already points at the tests'
    // own folder when this path is worked out.
    download_dir_ = update::update_download_dir().value();
    // OwnTempDir does not empty its folder, so an earlier test's download could still be here.
    fs::remove_all(download_dir_);
    fs::create_directories(download_dir_);
  }
  void TearDown() override { fs::remove_all(work_); }

  fs::path installer() const { return download_dir_ / "Halvane-1.0.0-arm64.dmg"; }
  fs::path staged() const { return install_.root() / ".Halvane-update.app"; }
  fs::path mount_point() const { return download_dir_ / "mnt"; }

  update_test::OwnTempDir temp_dir_;
  fs::path work_;
  fs::path download_dir_;
  update_test::FakeInstall install_;
};

TEST_F(Staging, AGoodImageIsCopiedBesideTheBundleAndNothingElseStays) {
  update_test::make_image(installer(), work_, BundleSpec{});
  test_support::StandInLog tools(work_);

  const auto staged = update::stage_update_bundle(installer(), "1.0.0");

  ASSERT_TRUE(staged.has_value()) << staged.error();
  // this-> is needed because the local result hides the method of the same name.
  EXPECT_EQ(*staged, this->staged());
  EXPECT_EQ(update_test::plist_version(*staged), "1.0.0");
  // Success uses up the installer, whereas a refused image stays in place for another try.
  EXPECT_FALSE(fs::exists(installer()));
  EXPECT_FALSE(fs::exists(mount_point()));
  // The image is attached read-only and, with -nobrowse, kept out of the Finder. The detach names
  // the same mount point and is forced, so a file still open there does not keep it mounted.
  EXPECT_EQ(tools.args_of("hdiutil"), (std::vector<std::vector<std::string>>{
                                          {"attach", "-nobrowse", "-readonly", "-noautoopen",
                                           "-mountpoint", mount_point(), installer()},
                                          {"detach", "-force", mount_point()}}));
  // --noqtn keeps quarantine information from being carried over to the copy.
  EXPECT_EQ(
      tools.args_of("ditto"),
      (std::vector<std::vector<std::string>>{{"--noqtn", mount_point() / "Halvane.app", *staged}}));
  const auto calls = tools.calls();
  // At least three, because other tools may run later; only the order of the first three is fixed.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].tool, "hdiutil");
  EXPECT_EQ(calls[1].tool, "ditto");
  EXPECT_EQ(calls[2].tool, "hdiutil");
}

TEST_F(Staging, LeftoversOfAnEarlierAttemptGoFirst) {
  update_test::make_image(installer(), work_, BundleSpec{});
  struct Leftover {
    std::string name;
    std::function<void()> make;
  };
  // A folder, a file and a link each have to be cleared differently. The link points at work_,
  // which must survive when the link itself goes.
  const std::vector<Leftover> leftovers = {
      {"folder", [&] { fs::create_directories(staged() / "Contents" / "old"); }},
      {"file", [&] { std::ofstream(staged()) << "x"; }},
      {"link", [&] { fs::create_directory_symlink(work_, staged()); }},
  };
  for (const auto& leftover : leftovers) {
    SCOPED_TRACE(leftover.name);
    // The pass before left a finished bundle here, and make() needs the path free.
    fs::remove_all(staged());
    leftover.make();
    // A mount an earlier attempt left behind.
    fs::create_directories(mount_point() / "Halvane.app");
    // If the old mount folder were copied instead of the new image, this file would turn up as
    // stale in the staged bundle.
    std::ofstream(mount_point() / "Halvane.app" / "stale") << "x";
    // Built again on every pass, because successful staging deletes the installer.
    update_test::make_image(installer(), work_, BundleSpec{});
    ASSERT_TRUE(update::stage_update_bundle(installer(), "1.0.0").has_value());
    EXPECT_FALSE(fs::exists(staged() / "Contents" / "old"));
    EXPECT_FALSE(fs::exists(staged() / "stale"));
    EXPECT_TRUE(fs::exists(work_)) << "a link's target is not followed";
    EXPECT_FALSE(fs::exists(mount_point()));
  }
}

TEST_F(Staging, RefusedImagesLeaveNoCopyAndNoMount) {
  struct Case {
    std::string name;
    BundleSpec spec;
    std::string offered;
    std::string failure;
  };
  const std::string mismatch = "下载的安装包与新版本对不上，已取消更新。请到官网下载最新安装包。";
  // For the other plist identifier the seal carries the expected one, so the signature check
  // passes and the separate look at Info.plist has to refuse it. 1.0.1 is a prefix of 1.0.10, so
  // versions must match in full.
  const std::vector<Case> cases = {
      {"no Halvane.app",
       {.app_name = "Other.app"},
       "1.0.0",
       "安装包不完整，已取消更新。请到官网下载最新安装包。"},
      {"one changed byte", {.change_after_sealing = true}, "1.0.0", kNotSigned},
      {"a file added", {.add_after_sealing = true}, "1.0.0", kNotSigned},
      {"another signer", {.other_signer = true}, "1.0.0", kNotSigned},
      {"sealed for another identifier",
       {.sealed_identifier = "app.other.desktop"},
       "1.0.0",
       kNotSigned},
      {"another identifier in Info.plist",
       {.plist_identifier = "app.other.desktop", .sealed_identifier = "app.halvane.desktop"},
       "1.0.0",
       "新版本的安装包有问题，已取消更新。请到官网下载最新安装包。"},
      {"1.0.1 for 1.0.10", {.version = "1.0.1"}, "1.0.10", mismatch},
      {"not a disk image", {.not_an_image = true}, "1.0.0", "无法打开下载的安装包，请重试。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    update_test::make_image(installer(), work_, c.spec);
    EXPECT_EQ(failure_of(update::stage_update_bundle(installer(), c.offered)), c.failure);
    // symlink_status looks at the path itself, so even a dangling link would count as a leftover.
    EXPECT_FALSE(fs::exists(fs::symlink_status(staged())));
    EXPECT_FALSE(fs::exists(mount_point()));
    EXPECT_TRUE(fs::exists(installer())) << "kept for another try";
    EXPECT_TRUE(fs::exists(install_.bundle() / "Contents" / "MacOS" / "halvane"));
  }
  EXPECT_THAT(update_test::log_lines(),
              Contains(HasSubstr("更新:新版本的应用版本是 1.0.1,与要更新的 1.0.10 不一致")));
}

TEST_F(Staging, TheRequirementNamesTheClientAndTheReleaseRoot) {
  // In the requirement language, H"..." is a certificate's hash. Tying it to the root means that
  // the right identifier under another root is not enough.
  EXPECT_EQ(update::code_requirement(),
            "identifier \"app.halvane.desktop\" and certificate root = "
            "H\"8a9c063ea147d1ba5df365dae8a5f6a8fc4008d7\"");
}

}  // namespace
