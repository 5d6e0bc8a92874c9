#pragma once

#include <chrono>
#include <memory>
#include <stop_token>
#include <utility>

// The status poller's wake channel: any thread asks for a poll now; any number of asks before
// the poller looks cause one poll.
namespace halvane::host {

struct WakeQueue;
class WakeSender;
class WakeReceiver;

// A new channel; copies of the sender all reach its one receiver.
std::pair<WakeSender, WakeReceiver> make_wake_channel();

class WakeSender {
 public:
  void send() const;
  // False once the receiver is gone: nobody will take what is sent.
  bool reaches_receiver() const;

 private:
  friend std::pair<WakeSender, WakeReceiver> make_wake_channel();
  explicit WakeSender(std::shared_ptr<WakeQueue> queue) : queue_(std::move(queue)) {}
  std::shared_ptr<WakeQueue> queue_;
};

// The one receiving end: when it goes, the channel's senders stop reaching anyone.
class WakeReceiver {
 public:
  WakeReceiver(WakeReceiver&&) noexcept = default;
  WakeReceiver& operator=(WakeReceiver&&) = delete;
  ~WakeReceiver();

  // Waits at most `limit` for a wake, or until `stop` is requested; then takes every wake that is
  // waiting. True when there was one.
  bool wait_for(std::chrono::milliseconds limit, std::stop_token stop = {});

 private:
  friend std::pair<WakeSender, WakeReceiver> make_wake_channel();
  explicit WakeReceiver(std::shared_ptr<WakeQueue> queue) : queue_(std::move(queue)) {}
  std::shared_ptr<WakeQueue> queue_;
};

// Puts the sender in the host-wide slot `tray_wake_sender`; a second sender is dropped and the
// first stays while its receiver is there. False when such a sender was there already. A poller
// that ended leaves the slot to the next one rather than taking its wakes with it.
bool install_tray_wake_sender(WakeSender sender);

// Asks the status poller to poll now. Any thread; nothing before the poller's channel exists.
void wake_tray_poller();

}  // namespace halvane::host
