/*
 * Starts, checks and stops the core process; core_slot_ holds at most one, guarded by slot_mutex_.
 * spawn_core and restart_core both go through launch, and their failures go through
 * report_launch_failure to give_up. store_core and stop_core take the old child out under the lock
 * but end it after releasing the lock, so the grace period does not block other users of the slot.
 * The supervisor's calls form a pair: check_core clears an ended core, then restart_core can fill
 * the empty slot.
 */
#include "macos/host/core_control.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "datadir/guard.hpp"
#include "macos/host/core_launch.hpp"
#include "macos/host/core_locate.hpp"
#include "product.hpp"
#include "sys/alert.hpp"
#include "sys/detached.hpp"
#include "sys/log.hpp"

namespace halvane::host {
namespace {
constexpr int kExitUsage = 2;

std::optional<std::string_view> host_path() {
  const char* value = std::getenv("PATH");
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}
}  // namespace

// A clock passed in is not owned and must outlive this object.
CoreControl::CoreControl(CoreSeams seams)
    : locate_core_(seams.locate_core ? std::move(seams.locate_core)
                                     : [] { return locate_core_exe(); }),
      clock_(seams.clock != nullptr ? seams.clock : &real_core_clock()) {}

std::expected<sys::Child, CoreControl::LaunchFailure> CoreControl::launch(std::uint64_t budget_ms) {
  const std::filesystem::path exe = locate_core_();
  const auto& home = datadir::require_data_home();
  const std::string path = completed_path(host_path());
  // The search uses the same completed PATH that the core receives below.
  const auto resolved = resolve_core_program(exe, path);
  if (!resolved) {
    return std::unexpected(
        LaunchFailure{std::make_error_code(std::errc::no_such_file_or_directory), exe});
  }
  sys::SpawnOptions options;
  options.program = *resolved;
  options.args = core_arguments(home.data_dir, budget_ms);
  options.env = core_environment(home, path, ::getpid());
  options.in = sys::Stdio::null;
  // Signals to the core reach the processes it started too.
  options.own_process_group = true;
  // Set before the spawn, so that an exit code of this core is not judged while the flag is still
  // false.
  protocol_flags_passed = true;
  auto child = sys::spawn(options);
  if (!child) return std::unexpected(LaunchFailure{child.error(), *resolved});
  sys::desktop_log("core 已拉起(pid " + std::to_string(child->pid()) + ")");
  return std::move(*child);
}

void CoreControl::report_launch_failure(const LaunchFailure& failure) {
  const std::string reason = failure.error.message();
  sys::desktop_log("启动 core 失败:" + reason + "(路径 " + failure.program.string() + ")");
  std::cerr << "启动 core 失败:" << reason << '\n';
  give_up();
}

std::optional<sys::Child> CoreControl::spawn_core(std::uint64_t budget_ms) {
  auto child = launch(budget_ms);
  if (child) return std::move(*child);
  report_launch_failure(child.error());
  return std::nullopt;
}

void CoreControl::launch_first_core() {
  const auto budget =
      first_launch_budget(datadir::require_data_home().deadline, std::chrono::steady_clock::now());
  store_core(spawn_core(budget));
}

void CoreControl::store_core(std::optional<sys::Child> core) {
  std::optional<sys::Child> replaced;
  {
    std::lock_guard lock(slot_mutex_);
    // An empty `core` clears the slot, which is how a failed first launch is stored.
    replaced = std::exchange(core_slot_, std::move(core));
  }
  if (!replaced) return;
  // A replaced core is stopped as at quit, apart from the caller, so that neither it nor anything
  // it started outlives it.
  auto held = std::make_shared<sys::Child>(std::move(*replaced));
  // The child is shared with the task so that it is still at hand when no thread can be started;
  // it is then killed without grace and reaped in the background. The task uses this object, which
  // must exist until the task ends.
  if (!sys::start_detached("结束被替换的 core", [this, held] { end_core(std::move(*held)); })) {
    (void)held->kill(SIGKILL);
    sys::reap_in_background(std::move(*held));
  }
}

std::optional<pid_t> CoreControl::core_pid() {
  std::lock_guard lock(slot_mutex_);
  if (!core_slot_) return std::nullopt;
  return core_slot_->pid();
}

void CoreControl::stop_core() {
  std::optional<sys::Child> core;
  {
    std::lock_guard lock(slot_mutex_);
    // With the slot emptied first, a check_core during the stop reports empty rather than ended,
    // and a second stop_core returns at once.
    core = std::exchange(core_slot_, std::nullopt);
  }
  if (core) end_core(std::move(*core));
}

void CoreControl::end_core(sys::Child core) {
  (void)core.kill(SIGTERM);
  const auto give_up_at = clock_->now() + kCoreStopGrace;
  for (;;) {
    const auto status = core.try_wait();
    if (!status || *status) return;
    // Tested after the status, so a core that ended during the last sleep is not treated as
    // overdue.
    if (clock_->now() >= give_up_at) break;
    // An empty stop token cannot be triggered, so each pause lasts its full 100 ms.
    clock_->sleep_for(kCoreStopPoll, {});
  }
  sys::desktop_log("core 在 8 秒内没有退出,强制结束");
  (void)core.kill(SIGKILL);
  (void)core.wait();
}

CoreCheck CoreControl::check_core() {
  std::lock_guard lock(slot_mutex_);
  if (!core_slot_) return CoreCheck::empty;
  const auto status = core_slot_->try_wait();
  // A failed status query counts as running: the core keeps its slot and no second one is started
  // beside it.
  if (!status || !*status) return CoreCheck::running;
  last_core_exit = (*status)->signal != 0 ? -1 : (*status)->code;
  core_slot_.reset();
  return CoreCheck::ended;
}

bool CoreControl::restart_core() {
  // Held through the launch, so that store_core cannot fill the slot between the test and the
  // assignment.
  std::unique_lock lock(slot_mutex_);
  if (core_slot_) return false;
  auto child = launch(kLaterLaunchBudgetMs);
  if (child) {
    core_slot_ = std::move(*child);
    return true;
  }
  // Reporting needs no slot, so the lock is released before it logs and raises the dialog.
  lock.unlock();
  report_launch_failure(child.error());
  return true;
}

bool CoreControl::last_exit_means_give_up() const {
  const int code = last_core_exit;
  // Exit code 2 counts once a launch has passed the protocol flags, because the next launch would
  // pass the same ones.
  return code == product::kExitDataHomeUnavailable || (code == kExitUsage && protocol_flags_passed);
}

void CoreControl::give_up() {
  // The exchange lets one caller through even when several threads give up together.
  if (core_given_up.exchange(true)) return;
  std::cerr << "数据目录协调未完成,本次运行不再自动重试\n";
  // The dialog waits for the user for up to 120 s; a launch in the roll-back of an update runs
  // on the main thread, whose menu must keep answering.
  sys::start_detached("数据位置提示", [] {
    sys::show_alert(product::kAppName,
                    "Halvane 的数据位置被其他程序占用或无法准备。请完全退出 Halvane 后重新打开;"
                    "若再次出现,请重启电脑后再试。");
  });
}

}  // namespace halvane::host
