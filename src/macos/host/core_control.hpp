#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>

#include "macos/host/core_clock.hpp"
#include "sys/child.hpp"

// The host's hold on the core process: the slot of the running core, its launch, its stop, and
// the flags that the supervisor, the exit path and the update installation share.
namespace halvane::host {

// A core that ignores SIGTERM this long is killed.
inline constexpr std::chrono::seconds kCoreStopGrace{8};
inline constexpr std::chrono::milliseconds kCoreStopPoll{100};

struct CoreSeams {
  std::function<std::filesystem::path()> locate_core;  // locate_core_exe when empty
  CoreClock* clock = nullptr;                          // the real clock when null
};

// What the supervisor found in the slot.
enum class CoreCheck { empty, ended, running };

class CoreControl {
 public:
  explicit CoreControl(CoreSeams seams = {});
  CoreControl(const CoreControl&) = delete;
  CoreControl& operator=(const CoreControl&) = delete;

  // Launches the core with this coordination budget and logs the outcome. A core that cannot
  // be started gives up for the rest of the run, with the give-up dialog the first time.
  std::optional<sys::Child> spawn_core(std::uint64_t budget_ms);
  // The host's first launch: the budget is what is left of the data home's deadline.
  void launch_first_core();
  // Puts a launched core into the slot; a core still there is stopped in the background.
  void store_core(std::optional<sys::Child> core);
  // SIGTERM to the core in the slot, SIGKILL after the grace; returns once it has ended.
  // Nothing in the slot: returns at once.
  void stop_core();
  std::optional<pid_t> core_pid();

  // For the supervisor: looks without waiting whether the core in the slot has ended; an ended
  // core leaves the slot and its exit code goes to last_core_exit.
  CoreCheck check_core();
  // For the supervisor: launches with the later budget, only when the slot is still empty.
  // True when it tried.
  bool restart_core();
  // Whether the last exit says that the data location is not ready, so no restart can help.
  bool last_exit_means_give_up() const;
  // Sets core_given_up; the first time also tells the user on standard error and in a dialog,
  // shown on a thread of its own so that no caller waits for the user.
  void give_up();

  CoreClock& clock() { return *clock_; }

  std::atomic<int> last_core_exit{-1};  // -1 after an end by signal
  std::atomic<bool> protocol_flags_passed{false};
  std::atomic<bool> core_given_up{false};
  std::atomic<bool> shutting_down{false};

 private:
  // Why a launch failed, and the program it tried (or would have tried).
  struct LaunchFailure {
    std::error_code error;
    std::filesystem::path program;
  };
  std::expected<sys::Child, LaunchFailure> launch(std::uint64_t budget_ms);
  // SIGTERM to the core's group, SIGKILL after the grace; returns once the core has ended.
  void end_core(sys::Child core);
  void report_launch_failure(const LaunchFailure& failure);

  std::function<std::filesystem::path()> locate_core_;
  CoreClock* clock_;
  std::mutex slot_mutex_;
  std::optional<sys::Child> core_slot_;
};

}  // namespace halvane::host
