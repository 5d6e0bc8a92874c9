#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "ui/state/activity_feed.hpp"
#include "ui/state/store_links.hpp"
#include "ui/ui_dispatcher.hpp"

namespace halvane::ui::state {

// The channel from the activity poll thread to the UI thread: unbounded and in order. Closing
// it (the Store going away) makes the next send fail, which ends the thread.
class ActivityChannel : public std::enable_shared_from_this<ActivityChannel> {
 public:
  // `deliver` runs on the UI thread, only while the channel is open.
  ActivityChannel(std::shared_ptr<UiDispatcher> ui, std::function<void(ActivityMessage)> deliver);

  // Any thread. False once the channel is closed or the UI is shutting down.
  bool send(ActivityMessage message);
  // UI thread.
  void close() { open_ = false; }
  // Any thread.
  bool is_open() const { return open_; }

 private:
  std::shared_ptr<UiDispatcher> ui_;
  std::function<void(ActivityMessage)> deliver_;
  std::atomic<bool> open_{true};
};

inline constexpr std::uint32_t kPollWaitSecs = 25;
inline constexpr std::chrono::milliseconds kPollRetryPause{2500};
// A core that answers an empty long poll at once each time would otherwise make the thread spin.
inline constexpr std::chrono::milliseconds kQuickReply{1000};
inline constexpr std::chrono::milliseconds kQuickReplyPause{1000};

// The pause before the next poll after a page that came back after `took`.
std::chrono::milliseconds pause_after_page(const api::CallPage& page,
                                           std::chrono::steady_clock::duration took);

// Long-polls the feed until the channel closes: the first poll asks with no wait, later ones wait
// up to kPollWaitSecs; a failed poll is reported and retried with the same cursor after a pause.
void run_activity_poll(std::shared_ptr<CoreLink> core, Sleeper sleep,
                       std::shared_ptr<ActivityChannel> channel);

// Runs `run_activity_poll` on a detached thread of its own. A thread that cannot start stops the
// process: the window would never show activity.
void start_activity_poll_thread(std::shared_ptr<CoreLink> core, Sleeper sleep,
                                std::shared_ptr<ActivityChannel> channel);

}  // namespace halvane::ui::state
