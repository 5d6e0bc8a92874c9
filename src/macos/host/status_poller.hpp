#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "macos/host/tray_wake.hpp"
#include "text/tone.hpp"

// Keeps the menu-bar icon current: a thread of the host reads the core's status, running calls
// and jobs, and hands a snapshot to the main thread, which applies it to the icon and the menu.
namespace halvane::host {

// The hand-over from the poller to the main thread.
struct TraySnapshot {
  std::optional<std::string> tooltip;  // present until the main thread applied it
  bool paused = false;
  text::Tone tone = text::Tone::Neutral;
};

// Where the poller stands in the activity feed, kept across polls.
struct ActivityCursor {
  std::uint64_t after = 0;
  std::optional<std::uint64_t> epoch;
};

struct PollerHooks {
  std::function<bool()> shutting_down;
  // Whether the host's UI process still runs; a finished one leaves its slot.
  std::function<bool()> ui_running;
  std::function<void(std::function<void()>)> post_to_main;
};

// One poll: status, and for a registered computer the running calls and the live jobs.
TraySnapshot read_tray_status(ActivityCursor& cursor);

// 3 s while the UI runs, else 10 s.
std::chrono::milliseconds tray_poll_interval(bool ui_running);

// The poller's loop: polls, stores the snapshot, posts apply_tray_status, waits for the interval
// or a wake. Runs until `stop` is requested (the host never asks).
void poll_tray_status(WakeReceiver wake, const PollerHooks& hooks, std::stop_token stop = {});

// Applies the latest snapshot to the menu-bar icon, once. Main thread.
void apply_tray_status();

// Creates the wake channel, puts its sender in `tray_wake_sender` and starts the poller thread.
// Keep the thread for the life of the host: dropping it stops the poller.
[[nodiscard]] std::jthread start_status_poller(PollerHooks hooks);

}  // namespace halvane::host
