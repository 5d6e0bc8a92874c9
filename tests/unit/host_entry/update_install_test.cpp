/*
 * Checks what happens before bundles are exchanged: which requested path counts as the staged
 * bundle, and how refused requests share one dialog. The path tests work on real folders in a test
 * data home. The refusal test sends many requests at once against dialogs that stay open until it
 * closes them.
 */
#include "macos/host/update_install.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "macos/host/host_state.hpp"
#include "support/data_home.hpp"
#include "support/held_dialogs.hpp"

namespace {
namespace fs = std::filesystem;
using halvane::host::locate_staged_bundle_beside;

class StagedBundle : public ::testing::Test {
 protected:
  // Creates only the installed bundle; each test puts what it needs at the staged place.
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
  // Right name and right content in the wrong folder, so only its location can get it refused.
  fs::create_directories(folder_ / "elsewhere" / ".Halvane-update.app" / "Contents");
  const std::string wrong = "更新文件有问题，已取消更新。请重新检查更新。";
  struct Case {
    std::string requested;
    std::string error;  // empty: accepted
  };
  // A doubled slash is accepted but a "." element is not, which matches how fs::path compares:
  // element by element, with repeated separators counted as one. The relative name is refused
  // although its last element is right.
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

  // Something now exists under the right name, but it is a plain file, so checking for existence
  // alone would not be enough.
  std::ofstream(staged()) << "not a bundle";
  EXPECT_EQ(locate_staged_bundle_beside(installed(), staged().string()).error(), missing);
  fs::remove(staged());

  fs::create_directories(folder_ / "real");
  // The link leads to a real folder, so a check that follows links would accept it; the link
  // itself has to be examined.
  fs::create_directory_symlink(folder_ / "real", staged());
  EXPECT_EQ(locate_staged_bundle_beside(installed(), staged().string()).error(), missing);
}

TEST(RefusedInstall, FiftyRequestsAreAllRefusedWithOneDialogOpenAtATime) {
  test_support::use_test_data_home();
  halvane::host::HostState host;
  test_support::HeldDialogs dialogs;
  // Work posted to the main queue is dropped, so no exchange can start from this test.
  const halvane::host::InstallSteps steps{.post_to_main = [](std::function<void()>) {},
                                          .remove_tray_icon = {},
                                          .end_process = {},
                                          .files = {},
                                          .alert = dialogs.show()};
  std::vector<std::thread> requests;
  std::atomic<int> accepted{0};
  for (int i = 0; i < 50; ++i) {
    requests.emplace_back([&] {
      if (halvane::host::install_update(host, "/bogus/.Halvane-update.app", steps)) ++accepted;
    });
  }
  // Every request is answered while the dialog is still open.
  for (auto& request : requests) request.join();
  EXPECT_EQ(accepted, 0);
  ASSERT_TRUE(dialogs.wait_shown(1));
  EXPECT_EQ(dialogs.texts().size(), 1u);
  EXPECT_EQ(dialogs.open(), 1);

  // Once it is closed, a later refusal shows its own.
  dialogs.close_one();
  const auto give_up_at = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The host may notice the closing a moment after close_one returns, and a refusal in between is
  // dropped without a dialog. The request is therefore repeated until a second text appears or ten
  // seconds have passed.
  while (dialogs.texts().size() < 2 && std::chrono::steady_clock::now() < give_up_at) {
    EXPECT_FALSE(halvane::host::install_update(host, "/bogus/.Halvane-update.app", steps));
    dialogs.wait_shown(2, std::chrono::seconds(1));
  }
  EXPECT_EQ(dialogs.texts().size(), 2u);
  EXPECT_EQ(dialogs.open(), 1);
}
}  // namespace
