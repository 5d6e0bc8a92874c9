/*
 * Long-polls the core on a thread of its own and hands each outcome to the UI thread through a
 * channel. The loop carries the cursor, epoch and wait from one reply to the next poll, and ends
 * once the channel is closed or a post is refused. The channel's open flag is shared by both
 * threads.
 */
#include "ui/state/activity_poller.hpp"

#include <exception>
#include <string>
#include <system_error>
#include <thread>

#include "sys/log.hpp"

namespace halvane::ui::state {

ActivityChannel::ActivityChannel(std::shared_ptr<UiDispatcher> ui,
                                 std::function<void(ActivityMessage)> deliver)
    : ui_(std::move(ui)), deliver_(std::move(deliver)) {}

bool ActivityChannel::send(ActivityMessage message) {
  if (!open_) return false;
  // The task holds the channel alive until it runs; the second check drops messages queued before
  // close().
  return ui_->post([self = shared_from_this(), message = std::move(message)]() mutable {
    if (self->open_) self->deliver_(std::move(message));
  });
}

std::chrono::milliseconds pause_after_page(const api::CallPage& page,
                                           std::chrono::steady_clock::duration took) {
  // An empty page after 300 ms gives a pause of 1000 ms; one after 25 s, or any page with events,
  // gives none.
  const bool quick_and_empty = page.events.empty() && took < kQuickReply;
  return quick_and_empty ? kQuickReplyPause : std::chrono::milliseconds(0);
}

void run_activity_poll(std::shared_ptr<CoreLink> core, Sleeper sleep,
                       std::shared_ptr<ActivityChannel> channel) {
  std::uint64_t after = 0;
  std::optional<std::uint64_t> epoch;
  // Stays 0 until a first page arrives, so retries after early failures also ask without waiting.
  std::uint32_t wait = 0;
  // A Store that went during the pause is asked nothing more.
  while (channel->is_open()) {
    const auto asked = std::chrono::steady_clock::now();
    auto reply = core->poll_activity_calls(after, epoch, wait);
    std::chrono::milliseconds pause = kPollRetryPause;
    ActivityMessage message = PollFailed{};
    if (reply) {
      after = reply->rev;
      epoch = reply->epoch;
      wait = kPollWaitSecs;
      // Must be worked out before the reply is moved into the message, as it looks at the page's
      // events.
      pause = pause_after_page(*reply, std::chrono::steady_clock::now() - asked);
      message = std::move(*reply);
    }
    if (!channel->send(std::move(message))) return;
    if (pause.count() > 0) sleep(pause);
  }
}

void start_activity_poll_thread(std::shared_ptr<CoreLink> core, Sleeper sleep,
                                std::shared_ptr<ActivityChannel> channel) {
  try {
    std::thread(run_activity_poll, std::move(core), std::move(sleep), std::move(channel)).detach();
  } catch (const std::system_error& e) {
    sys::desktop_log("活动记录线程无法启动：" + std::string(e.what()));
    // Through the terminate handler, so the UI's crash handling runs.
    std::terminate();
  }
}

}  // namespace halvane::ui::state
