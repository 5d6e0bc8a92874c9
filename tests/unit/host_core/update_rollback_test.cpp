/*
 * Exercises the end of an update, where the installed bundle is swapped for the staged one, and
 * mostly what happens when that fails: the old version returns, core and UI run again and the user
 * is told. The fixture marks each bundle with a version file, starts a core and a UI, and passes
 * in file operations that fail at a chosen point. The checks then compare the disk, the log, the
 * pids and the recorded steps with the state before. The last test builds its own host, whose core
 * cannot start again either.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>
#include <mutex>
#include <string>
#include <thread>

#include "host_fixture.hpp"
#include "macos/host/exit_path.hpp"
#include "macos/host/update_install.hpp"
#include "platform/tool_paths.hpp"
#include "support/held_dialogs.hpp"
#include "update/app_bundle.hpp"

namespace {
namespace fs = std::filesystem;
using halvane::host::BundleFiles;
using halvane::host::HostState;
using halvane::host::InstallSteps;
using halvane::host::StagedBundle;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A running host with core and UI, and a staged bundle beside its installed one; the exchange
// is finished here as the main queue would.
class UpdateExchange : public ::testing::Test {
 protected:
  // Clears leftovers first, since a stale bundle would change what the renames meet. The pids are
  // kept so that expect_restored can tell a restarted process from one that never stopped.
  void SetUp() override {
    folder_ = host_test::data_dir() / "Applications";
    fs::remove_all(folder_);
    fs::create_directories(bundles_.installed / "Contents");
    std::ofstream(bundles_.installed / "Contents" / "version") << "old";
    fs::create_directories(bundles_.staged / "Contents");
    std::ofstream(bundles_.staged / "Contents" / "version") << "new";
    host_.core.store_core(host_.core.spawn_core(3000));
    host_.ui.show_ui();
    core_pid_ = host_.core.core_pid().value();
    ui_pid_ = host_.ui.ui_pid().value();
  }
  // GoogleTest runs this after a failed assertion too, so the core and UI do not outlive the test.
  void TearDown() override {
    host_.ui.stop_ui();
    host_.core.stop_core();
  }

  // Work for the main queue runs at once on the calling thread. Removing the icon and ending the
  // process are only recorded, so a step that should not happen shows up as an extra entry instead
  // of ending the test run.
  InstallSteps steps(BundleFiles files) {
    return {.post_to_main = [](std::function<void()> work) { work(); },
            .remove_tray_icon = [this] { record("icon"); },
            .end_process = [this](int status) { record("end " + std::to_string(status)); },
            .files = std::move(files),
            .alert = [this](std::string title, std::string text) { record(title + ": " + text); }};
  }
  void record(std::string step) {
    // The failure's dialog reports from a thread of its own, so steps_ is shared between threads.
    std::lock_guard lock(mutex_);
    steps_.push_back(std::move(step));
  }
  // The steps once the failure's dialog, shown on a thread of its own, has been recorded.
  std::vector<std::string> steps_once_told() {
    // The lock is taken anew for each poll. Held across the whole wait, it would block record()
    // and the awaited step could never arrive. After a time-out the steps so far are returned, and
    // the caller's comparison fails with them.
    host_test::wait_until([this] {
      std::lock_guard lock(mutex_);
      return std::ranges::any_of(
          steps_, [](const std::string& step) { return step.starts_with("Halvane 更新失败"); });
    });
    std::lock_guard lock(mutex_);
    return steps_;
  }
  // A missing bundle or file gives an empty string, which equals neither "old" nor "new".
  std::string version_at(const fs::path& bundle) {
    std::ifstream in(bundle / "Contents" / "version");
    std::string text;
    in >> text;
    return text;
  }
  fs::path old_bundle() const { return folder_ / ".Halvane-old.app"; }
  // Files whose rename of the staged bundle into place fails.
  BundleFiles refusing_the_staged_bundle() {
    return {.rename =
                [this](const fs::path& from, const fs::path& to) {
                  // Only the staged bundle is refused. Moving the installed bundle aside and
                  // moving it back are real renames, so finding "old" in place afterwards shows
                  // that the way back was really taken.
                  if (from == bundles_.staged) {
                    return std::make_error_code(std::errc::permission_denied);
                  }
                  std::error_code error;
                  fs::rename(from, to, error);
                  return error;
                },
            .remove = {}};
  }

  // After an exchange that failed: the old version in place and running again, and the user told.
  void expect_restored(const std::string& failure) {
    EXPECT_EQ(version_at(bundles_.installed), "old");
    EXPECT_FALSE(fs::exists(bundles_.staged));
    // Exactly one step is allowed, so this also shows that the tray icon was not removed and the
    // process was not ended.
    EXPECT_THAT(steps_once_told(),
                ElementsAre("Halvane 更新失败: " + failure + "\n\n当前版本没有改动,已恢复运行。"));
    EXPECT_THAT(host_test::log_lines(), testing::Contains(HasSubstr("更新失败:" + failure)));
    ASSERT_TRUE(host_.core.core_pid().has_value());
    // A different pid means the core was stopped for the exchange and then started again, not
    // merely left running.
    EXPECT_NE(*host_.core.core_pid(), core_pid_);
    ASSERT_TRUE(host_.ui.ui_pid().has_value());
    EXPECT_NE(*host_.ui.ui_pid(), ui_pid_);
    // The host goes on running after a failed exchange, so neither flag may stay set.
    EXPECT_FALSE(host_.exit_started);
    EXPECT_FALSE(host_.core.shutting_down);
  }

  // Members are initialised in this order: bundles_ is built from folder_, so folder_ has to come
  // first.
  fs::path folder_ = host_test::data_dir() / "Applications";
  StagedBundle bundles_{folder_ / "Halvane.app", folder_ / ".Halvane-update.app"};
  HostState host_{host_test::core_at(host_test::dev_core()),
                  host_test::ui_at(host_test::ui_stand_in())};
  pid_t core_pid_ = 0;
  pid_t ui_pid_ = 0;
  std::mutex mutex_;
  std::vector<std::string> steps_;
};

TEST_F(UpdateExchange, AFailingSecondRenamePutsTheOldBundleBackAndRestartsCoreAndUi) {
  halvane::host::finish_update_install(host_, bundles_, steps(refusing_the_staged_bundle()));

  expect_restored("无法放入新版本。请重试，或到官网下载最新安装包。");
  EXPECT_FALSE(fs::exists(old_bundle()));
  EXPECT_THAT(host_test::log_lines(), testing::Contains(HasSubstr("更新:无法放入新版本:")));
}

// Refusals may be dropped while a dialog is open; a failed exchange never is.
TEST_F(UpdateExchange, AFailureWhileARefusalIsOpenIsShownOnceTheRefusalCloses) {
  test_support::HeldDialogs dialogs;
  InstallSteps held = steps(refusing_the_staged_bundle());
  // Keeps the failing rename but swaps the recording alert for dialogs that stay open until the
  // test closes them.
  held.alert = dialogs.show();
  // The bogus path is refused, and its dialog takes the only place on screen before the exchange
  // fails.
  EXPECT_FALSE(halvane::host::install_update(host_, "/bogus/.Halvane-update.app", held));
  ASSERT_TRUE(dialogs.wait_shown(1));

  halvane::host::finish_update_install(host_, bundles_, held);
  // This refusal is still answered with false, but its dialog is dropped with a log line, unlike
  // the failure's, which has to wait its turn.
  EXPECT_FALSE(halvane::host::install_update(host_, "/bogus/.Halvane-update.app", held));
  EXPECT_EQ(host_test::log_count("这次的拒绝没有弹出提示"), 1u);
  // The failure's dialog runs on a thread of its own: until it waits for its turn, or shows
  // beside the refusal, nothing tells whether it keeps its turn.
  ASSERT_TRUE(host_test::wait_until([&] {
    return host_test::log_count("这个提示等它关闭后弹出") == 1 || dialogs.texts().size() > 1;
  }));
  EXPECT_EQ(dialogs.texts().size(), 1u) << "one dialog at a time";

  // Closing the refusal frees the place for the waiting failure. Two texts have then been shown in
  // that order, and one dialog is still open.
  dialogs.close_one();
  ASSERT_TRUE(dialogs.wait_shown(2)) << "the failure was lost";
  EXPECT_THAT(dialogs.texts(),
              ElementsAre(HasSubstr("可以继续使用"),
                          "无法放入新版本。请重试，或到官网下载最新安装包。\n\n当前版本没有改动,"
                          "已恢复运行。"));
  EXPECT_EQ(dialogs.open(), 1);
}

TEST_F(UpdateExchange, AnOldBundleThatCannotGoFailsBeforeAnyRename) {
  // A leftover under the name the installed bundle is to be moved to, so it has to be removed
  // before the exchange can begin.
  fs::create_directories(old_bundle() / "Contents");
  std::vector<std::string> renames;
  BundleFiles files{.rename =
                        [&](const fs::path& from, const fs::path&) {
                          renames.push_back(from);
                          return std::make_error_code(std::errc::io_error);
                        },
                    .remove = [this](const fs::path& path) -> std::expected<void, std::string> {
                      // Only the leftover resists. Other paths are really removed, which lets
                      // expect_restored find the staged bundle gone.
                      if (path == old_bundle()) return std::unexpected("Operation not permitted");
                      return update::remove_update_path(path);
                    }};
  halvane::host::finish_update_install(host_, bundles_, steps(files));

  // The rename hook notes its source before it fails, so an empty list proves that the exchange
  // stopped earlier. Core and UI had been stopped by then all the same, as their new pids show.
  EXPECT_THAT(renames, IsEmpty());
  expect_restored("无法清理上次更新留下的旧版本。请重启电脑后再试。");
}

TEST_F(UpdateExchange, AQuitWhileTheBundlesAreExchangedIsDropped) {
  std::latch renaming(1);
  std::latch quit_tried(1);
  BundleFiles files{.rename =
                        [&](const fs::path& from, const fs::path& to) {
                          renaming.count_down();
                          quit_tried.wait();
                          std::error_code error;
                          fs::rename(from, to, error);
                          return from == bundles_.staged
                                     ? std::make_error_code(std::errc::permission_denied)
                                     : error;
                        },
                    .remove = {}};
  std::thread installing(
      [&] { halvane::host::finish_update_install(host_, bundles_, steps(files)); });
  // From here the exchange is held inside a rename on the other thread until quit_tried is counted
  // down, so the quit and the second installation below both fall in the middle of it.
  renaming.wait();
  bool quit_ended = false;
  halvane::host::run_exit_path(
      host_, {.remove_tray_icon = {}, .end_process = [&](int) { quit_ended = true; }});
  // Has to return at once. If it waited for the first installation, the test would hang, because
  // the line that releases that one comes after it.
  halvane::host::finish_update_install(host_, bundles_, steps({}));
  quit_tried.count_down();
  installing.join();

  EXPECT_FALSE(quit_ended);
  EXPECT_EQ(steps_once_told().size(), 1u) << "only the first installation went on";
}

// A dialog tool that records its text and stays open until the test removes its hold.
class HeldDialogTool {
 public:
  HeldDialogTool() {
    // The hold file exists before the script can be found and run, so a dialog cannot close early.
    // The script appends its arguments to the shown file, then loops for as long as the hold file
    // is there.
    fs::create_directories(dir_);
    std::ofstream(hold_) << "held";
    host_test::write_script(dir_ / "osascript", "printf '%s\\n' \"$@\" >> '" + shown_.string() +
                                                    "'\nwhile [ -e '" + hold_.string() +
                                                    "' ]; do sleep 0.05; done");
    platform::set_stand_in_dir(dir_);
  }
  ~HeldDialogTool() {
    // Releasing comes first so that a script still looping can end.
    release();
    platform::set_stand_in_dir({});
  }
  bool shown(std::string_view text) {
    // Opened afresh on each call because the script writes from another process. Before the first
    // dialog there is no file, which reads as not shown.
    std::ifstream in(shown_);
    for (std::string line; std::getline(in, line);) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  void release() { fs::remove(hold_); }

 private:
  fs::path dir_ = host_test::data_dir() / "held-dialog";
  fs::path hold_ = dir_ / "hold";
  fs::path shown_ = dir_ / "shown";
};

TEST(UpdateRollBack, ACoreThatCannotStartAgainTellsTheUserOffTheMainThread) {
  const fs::path folder = host_test::data_dir() / "Applications";
  fs::remove_all(folder);
  const StagedBundle bundles{folder / "Halvane.app", folder / ".Halvane-update.app"};
  fs::create_directories(bundles.installed / "Contents");
  fs::create_directories(bundles.staged / "Contents");
  // With no core at this path, the restart that follows the failed exchange fails as well.
  HostState host(host_test::core_at("/nonexistent/halvane-core"),
                 host_test::ui_at(host_test::ui_stand_in()));
  HeldDialogTool dialog;
  std::atomic<bool> failure_told{false};
  const InstallSteps steps{
      .post_to_main = [](std::function<void()> work) { work(); },
      .remove_tray_icon = {},
      .end_process = {},
      .files = {.rename = [](const fs::path&,
                             const fs::path&) { return std::make_error_code(std::errc::io_error); },
                .remove = {}},
      .alert = [&](std::string, std::string) { failure_told = true; }};
  ::testing::internal::CaptureStderr();
  std::atomic<bool> finished{false};
  // Plays the main thread, so that the test can watch whether it returns while the dialog is still
  // held open.
  std::thread main_thread([&] {
    halvane::host::finish_update_install(host, bundles, steps);
    finished = true;
  });

  EXPECT_TRUE(host_test::wait_until([&] { return dialog.shown("数据位置被其他程序占用"); }));
  // The dialog is released only further down. Were it shown on the calling thread,
  // finish_update_install could not return and this wait would time out.
  EXPECT_TRUE(host_test::wait_until([&] { return finished.load(); }))
      << "the main thread waits on the give-up dialog";
  EXPECT_TRUE(host_test::wait_until([&] { return failure_told.load(); }));
  EXPECT_TRUE(host.core.core_given_up);
  EXPECT_TRUE(host.ui.ui_pid().has_value()) << "the window came back";
  dialog.release();
  // The thread refers to host, bundles, steps and finished, so it has to end before they go out of
  // scope.
  main_thread.join();
  ::testing::internal::GetCapturedStderr();
  host.ui.stop_ui();
}
}  // namespace
