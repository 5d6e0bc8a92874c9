/*
 * Polls the core on one thread and shows the result on the main thread. Each round stores a
 * snapshot under a mutex and posts apply_tray_status, which takes it and updates the tooltip, the
 * remote-access entry and the icon. The status item is touched only in that posted callback. A new
 * snapshot replaces one not yet applied, so a slow main thread skips to the latest.
 */
#include "macos/host/status_poller.hpp"

#include <exception>
#include <mutex>
#include <utility>

#include "api/activity.hpp"
#include "api/status.hpp"
#include "macos/host/tray_icon.hpp"
#include "macos/host/tray_state.hpp"
#include "sys/log.hpp"
#include "text/connection.hpp"
#include "text/core_texts.hpp"

namespace halvane::host {
namespace {

std::mutex snapshot_mutex;
TraySnapshot tray_snapshot;

// Running calls and live jobs; a part that cannot be read counts 0.
std::uint64_t active_work(ActivityCursor& cursor) {
  std::uint64_t active = 0;
  // A failed read leaves the cursor alone, so the next poll asks again from the same place.
  if (auto page = api::poll_activity_calls(cursor.after, cursor.epoch, 0)) {
    cursor.after = page->rev;
    cursor.epoch = page->epoch;
    active = page->running;
  }
  if (auto jobs = api::list_jobs()) {
    // Adds to the running calls: 2 calls and 3 jobs, one of them live, give 3.
    for (const auto& job : jobs->jobs) active += api::job_is_live(job.status) ? 1 : 0;
  }
  return active;
}

void store_snapshot(TraySnapshot snapshot) {
  std::lock_guard lock(snapshot_mutex);
  tray_snapshot = std::move(snapshot);
}

std::optional<TraySnapshot> take_new_snapshot() {
  std::lock_guard lock(snapshot_mutex);
  // The tooltip doubles as the "new" mark. If two callbacks are queued after two polls, the first
  // applies the latest snapshot and the second finds no tooltip and does nothing.
  if (!tray_snapshot.tooltip) return std::nullopt;
  TraySnapshot taken = tray_snapshot;
  tray_snapshot.tooltip.reset();
  return taken;
}

}  // namespace

TraySnapshot read_tray_status(ActivityCursor& cursor) {
  // Stays empty when the status cannot be read; the snapshot then counts no work and is not
  // paused, and the text functions get the empty value.
  std::optional<api::Status> status;
  if (auto read = api::get_status()) {
    text::cut_core_texts(*read);
    status = std::move(*read);
  }
  const std::uint64_t active = status && status->device_registered ? active_work(cursor) : 0;
  return TraySnapshot{text::tray_tooltip(status, active), status && api::tunnel_paused(*status),
                      text::connection_status(status).tone};
}

std::chrono::milliseconds tray_poll_interval(bool ui_running) {
  return ui_running ? std::chrono::seconds(3) : std::chrono::seconds(10);
}

namespace {
// A poll that throws (memory exhausted by a huge reply) keeps the last snapshot; the poller
// goes on.
void poll_once(ActivityCursor& cursor, const PollerHooks& hooks) {
  try {
    // Stored before the post, so the callback finds this snapshot or a newer one.
    store_snapshot(read_tray_status(cursor));
    hooks.post_to_main(apply_tray_status);
  } catch (const std::exception& error) {
    sys::desktop_log(std::string("菜单栏状态读取失败：") + error.what());
  }
}
}  // namespace

void poll_tray_status(WakeReceiver wake, const PollerHooks& hooks, std::stop_token stop) {
  ActivityCursor cursor;
  while (!stop.stop_requested()) {
    if (!hooks.shutting_down()) poll_once(cursor, hooks);
    // The interval is chosen anew each round. During shutdown the poll is skipped but this wait is
    // not, which keeps the loop from spinning.
    wake.wait_for(tray_poll_interval(hooks.ui_running()), stop);
  }
}

void apply_tray_status() {
  const auto snapshot = take_new_snapshot();
  if (!snapshot) return;
  auto& state = tray_state();
  if (!state.status_item) return;
  state.status_item->set_tooltip(*snapshot->tooltip);
  state.status_item->set_entry_text(kRemoteEntry,
                                    snapshot->paused ? "恢复远程访问" : "暂停远程访问");
  const auto variant = icon_variant_for(snapshot->tone);
  // Icons are replaced only on a change of variant, not at every poll.
  if (variant != state.variant) {
    state.status_item->set_image(tray_icon(variant));
    state.variant = variant;
  }
}

std::jthread start_status_poller(PollerHooks hooks) {
  auto [sender, receiver] = make_wake_channel();
  // Installed before the thread starts, so wakes can already be sent when the first poll runs.
  install_tray_wake_sender(std::move(sender));
  // The lambda is mutable because it moves the receiver out of its capture, which works only since
  // the thread calls it once.
  return std::jthread(
      [wake = std::move(receiver), hooks = std::move(hooks)](std::stop_token stop) mutable {
        poll_tray_status(std::move(wake), hooks, std::move(stop));
      });
}

}  // namespace halvane::host
