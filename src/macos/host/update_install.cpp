/*
 * Carries out an update in two stages. install_update checks the request on the caller's thread
 * and posts the rest; finish_update_install, on the main thread, stops the UI and the core, swaps
 * the bundles, schedules the relaunch and ends the process. A failed swap goes to roll_back, which
 * starts things again. Refusals and failures are shown on detached threads, which share a mutex
 * for the turn and a counter of dialogs open or waiting.
 */
#include "macos/host/update_install.hpp"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

#include "datadir/guard.hpp"
#include "macos/host/exit_path.hpp"
#include "macos/ipc/command_server.hpp"
#include "macos/ipc/instance_role.hpp"
#include "platform/tool_paths.hpp"
#include "product.hpp"
#include "sys/alert.hpp"
#include "sys/child.hpp"
#include "sys/detached.hpp"
#include "sys/log.hpp"
#include "text/version.hpp"
#include "update/app_bundle.hpp"
#include "update/staging.hpp"
#include "update/update_texts.hpp"

namespace fs = std::filesystem;

namespace halvane::host {
namespace {
constexpr std::string_view kWrongPlace = "更新文件有问题，已取消更新。请重新检查更新。";
constexpr std::string_view kNotStaged = "找不到准备好的新版本，请重新检查更新。";
constexpr std::string_view kNotNewer = "没有找到更新的版本，已取消更新。";
constexpr std::string_view kOldInTheWay = "无法清理上次更新留下的旧版本。请重启电脑后再试。";
constexpr std::string_view kCannotMoveAway = "无法替换当前版本，更新没有进行。";
constexpr std::string_view kCannotPutIn = "无法放入新版本。请重试，或到官网下载最新安装包。";
constexpr std::string_view kFailedTitle = "Halvane 更新失败";
constexpr std::uint64_t kRetryBudgetMs = 3000;

// Waits up to about 30 s for the host ($1) to end, removes the old bundle ($3) and opens the new
// one ($2) with the system's open tool ($4). Nothing of a path is ever part of the script text.
constexpr const char* kRelaunchScript =
    "i=0\n"
    "while kill -0 \"$1\" 2>/dev/null && [ \"$i\" -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
    "if [ -n \"$3\" ]; then rm -rf -- \"$3\"; fi\n"
    "exec \"$4\" \"$2\"\n";

std::expected<StagedBundle, std::string> locate_staged_bundle(std::string_view requested) {
  auto installed = update::installed_app_bundle();
  if (!installed) return std::unexpected(installed.error());
  return locate_staged_bundle_beside(*installed, requested);
}

// One dialog at a time. A failure's dialog waits for the one before it to close; a refusal while
// another is open or waiting is only logged, so a burst of requests starts no burst of threads.
std::mutex dialog_turn;
// Raised before a dialog's thread starts and lowered once its dialog has closed, or at once if the
// thread could not start.
std::atomic<int> dialogs_open_or_waiting{0};

// The dialog's turn, once the one open before it has closed; a wait is logged, so the log tells
// why a dialog came late.
std::unique_lock<std::mutex> wait_for_turn() {
  // Tried without blocking first, only to learn whether there will be a wait worth logging.
  std::unique_lock turn(dialog_turn, std::try_to_lock);
  if (!turn.owns_lock()) {
    sys::desktop_log("更新:另一个更新提示还开着,这个提示等它关闭后弹出");
    turn.lock();
  }
  return turn;
}

// The caller must already have counted this dialog. The thread gets copies of the alert function
// and the text, since steps may be gone before its turn comes.
void show_in_turn(const InstallSteps& steps, const std::string& text) {
  const bool started = sys::start_detached("更新失败提示", [show = steps.alert, text] {
    {
      const std::unique_lock turn = wait_for_turn();
      if (show) {
        show(std::string(kFailedTitle), text);
      } else {
        sys::show_alert(kFailedTitle, text);
      }
    }
    --dialogs_open_or_waiting;
  });
  if (!started) --dialogs_open_or_waiting;
}

void tell_refusal(const InstallSteps& steps, const std::string& text) {
  int none = 0;
  // Checks for 0 and claims the place in one step, so of two refusals at the same moment only one
  // gets a dialog.
  if (!dialogs_open_or_waiting.compare_exchange_strong(none, 1)) {
    sys::desktop_log("更新:另一个更新提示还开着,这次的拒绝没有弹出提示");
    return;
  }
  show_in_turn(steps, text);
}

// Counts itself without looking at the counter, so a failure queues behind an open dialog where a
// refusal would be dropped.
void tell_failure(const InstallSteps& steps, const std::string& text) {
  ++dialogs_open_or_waiting;
  show_in_turn(steps, text);
}

std::error_code rename_bundle(const BundleFiles& files, const fs::path& from, const fs::path& to) {
  if (files.rename) return files.rename(from, to);
  std::error_code error;
  fs::rename(from, to, error);
  return error;
}

std::expected<void, std::string> remove_bundle(const BundleFiles& files, const fs::path& path) {
  return files.remove ? files.remove(path) : update::remove_update_path(path);
}

void end_after_install(const InstallSteps& steps) {
  if (steps.end_process) return steps.end_process(0);
  end_host_process(0);
}

// Undoes the stops made by finish_update_install after a failed swap. The staged bundle is
// removed, so another attempt normally needs a newly staged one; a failed removal does not hold up
// the recovery.
void roll_back(HostState& host, const StagedBundle& bundles, const std::string& failure,
               const InstallSteps& steps) {
  sys::desktop_log("更新失败:" + failure);
  (void)remove_bundle(steps.files, bundles.staged);
  // A core that had been given up before the update is not started again.
  if (!host.core.core_given_up) host.core.store_core(host.core.spawn_core(kRetryBudgetMs));
  host.core.shutting_down = false;
  // Until this is cleared, a later finish_update_install would return at its first line.
  host.exit_started = false;
  host.ui.show_ui();
  tell_failure(steps, failure + "\n\n当前版本没有改动,已恢复运行。");
}
}  // namespace

std::expected<StagedBundle, std::string> locate_staged_bundle_beside(const fs::path& installed,
                                                                     std::string_view requested) {
  const fs::path folder = installed.parent_path();
  if (folder.empty()) return std::unexpected(std::string(update::texts::kNoFolder));
  const fs::path expected = folder / update::kStagedBundleName;
  // Compared component by component, so "a//b" and "a/b" are the same place and nothing else is.
  const fs::path given(requested);
  // Nothing is normalized: a path that reaches the same folder through ".." has other components
  // and is refused.
  if (!std::equal(given.begin(), given.end(), expected.begin(), expected.end())) {
    sys::desktop_log("更新:更新文件的位置不对(" + std::string(requested) + "),已忽略");
    return std::unexpected(std::string(kWrongPlace));
  }
  std::error_code error;
  // symlink_status looks at the link itself, so a link to a folder is refused. A missing path or
  // an error is not a directory either.
  if (!fs::is_directory(fs::symlink_status(expected, error))) {
    return std::unexpected(std::string(kNotStaged));
  }
  // Built from the expected path, so the request's own spelling goes no further.
  return StagedBundle{installed, expected};
}

bool install_update(HostState& host, std::string_view requested, const InstallSteps& steps) {
  // Called on the spot, so the place, bundle and version checks all end in one result and share
  // the refusal path below.
  auto checked = [&]() -> std::expected<StagedBundle, std::string> {
    auto located = locate_staged_bundle(requested);
    if (!located) return located;
    auto version = update::verify_staged_bundle(located->staged);
    if (!version) return std::unexpected(version.error());
    // Takes the running version first and the staged one second; a false result refuses the
    // update.
    if (!text::parse_version(product::kVersion, *version)) {
      sys::desktop_log("更新:准备好的版本 " + *version + " 不比当前版本新,已放弃更新");
      return std::unexpected(std::string(kNotNewer));
    }
    sys::desktop_log("开始安装更新 " + *version);
    return located;
  }();
  if (!checked) {
    sys::desktop_log("应用内更新被拒绝:" + checked.error());
    tell_refusal(steps, checked.error() + "\n\n当前版本没有改动,可以继续使用。");
    return false;
  }
  // post_to_main has no default and must be set. The host is captured by reference and must still
  // exist when the task runs; the bundles and steps are copied, because this call may return
  // first.
  steps.post_to_main(
      [&host, bundles = *checked, steps] { finish_update_install(host, bundles, steps); });
  return true;
}

void finish_update_install(HostState& host, const StagedBundle& bundles,
                           const InstallSteps& steps) {
  // The exchange tests and sets the flag in one step; a caller that finds it already set leaves
  // without changing anything.
  if (host.exit_started.exchange(true)) return;
  host.core.shutting_down = true;
  // The UI and the core are stopped before the swap, so neither is running from the bundle while
  // it is moved.
  host.ui.stop_ui();
  host.core.stop_core();
  auto old = swap_app_bundles(bundles, steps.files);
  if (!old) return roll_back(host, bundles, old.error(), steps);
  // Not rolled back: the new bundle is already in place, so a failure here means only that nothing
  // reopens it, and the process still ends.
  if (auto scheduled = schedule_relaunch(bundles.installed, *old); !scheduled) {
    sys::desktop_log("更新已安装,但无法安排重新打开:" + scheduled.error());
  }
  if (steps.remove_tray_icon) steps.remove_tray_icon();
  ipc::remove_command_socket(datadir::require_data_home().data_dir, ipc::kHostRole);
  sys::desktop_log("托盘进程退出(更新已安装,即将打开新版本)");
  end_after_install(steps);
}

// Works in three steps: clear the old name, move the installed bundle there, move the staged one
// in. If either of the first two fails, the installed bundle has not moved. All the paths should
// share one folder, since rename cannot cross file systems.
std::expected<fs::path, std::string> swap_app_bundles(const StagedBundle& bundles,
                                                      const BundleFiles& files) {
  const fs::path folder = bundles.installed.parent_path();
  if (folder.empty()) return std::unexpected(std::string(update::texts::kNoFolder));
  const fs::path old = folder / update::kOldBundleName;
  // Must come first, because a directory cannot be renamed onto one that is not empty.
  if (auto removed = remove_bundle(files, old); !removed) {
    sys::desktop_log("更新:无法清理上次留下的旧版本 " + old.string() + ":" + removed.error());
    return std::unexpected(std::string(kOldInTheWay));
  }
  if (auto error = rename_bundle(files, bundles.installed, old)) {
    sys::desktop_log("更新:无法移开当前版本:" + error.message());
    return std::unexpected(std::string(kCannotMoveAway));
  }
  // Kept in its own variable so that the log below can still name this error after the move back.
  const std::error_code put_in = rename_bundle(files, bundles.staged, bundles.installed);
  // A false error_code means success; the caller passes the old path on for removal after the
  // exit.
  if (!put_in) return old;
  if (auto error = rename_bundle(files, old, bundles.installed)) {
    sys::desktop_log("更新:换回旧版本也失败了:" + error.message() + "(旧版本在 " + old.string() +
                     ")");
  }
  sys::desktop_log("更新:无法放入新版本:" + put_in.message());
  return std::unexpected(std::string(kCannotPutIn));
}

std::expected<void, std::string> schedule_relaunch(const fs::path& bundle,
                                                   const std::optional<fs::path>& old) {
  sys::SpawnOptions options;
  options.program = "/bin/sh";
  // With -c, the argument after the script becomes $0. The "sh" fills that place, so the pid is
  // $1, the new bundle $2, the old one $3 and the open tool $4.
  options.args = {"-c",
                  kRelaunchScript,
                  "sh",
                  std::to_string(::getpid()),
                  bundle.string(),
                  old ? old->string() : std::string(),
                  platform::tool_path(platform::Tool::open).string()};
  options.out = sys::Stdio::null;
  options.err = sys::Stdio::null;
  // In a group of its own, the shell is not hit by signals sent to the host's process group and
  // can outlive the host.
  options.own_process_group = true;
  auto child = sys::spawn(options);
  if (!child) return std::unexpected(child.error().message());
  // Success means only that the shell was started; what it does later is not reported back.
  return {};
}

}  // namespace halvane::host
