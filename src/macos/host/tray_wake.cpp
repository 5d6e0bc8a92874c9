#include "macos/host/tray_wake.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace halvane::host {

struct WakeQueue {
  std::mutex mutex;
  std::condition_variable_any arrived;
  std::uint64_t waiting = 0;
  // Read under the slot's lock, which never takes another: hence no lock of its own.
  std::atomic<bool> receiver_gone{false};
};

void WakeSender::send() const {
  {
    std::lock_guard lock(queue_->mutex);
    ++queue_->waiting;
  }
  queue_->arrived.notify_all();
}

bool WakeSender::reaches_receiver() const { return !queue_->receiver_gone.load(); }

WakeReceiver::~WakeReceiver() {
  if (queue_) queue_->receiver_gone.store(true);
}

bool WakeReceiver::wait_for(std::chrono::milliseconds limit, std::stop_token stop) {
  std::unique_lock lock(queue_->mutex);
  queue_->arrived.wait_for(lock, stop, limit, [this] { return queue_->waiting > 0; });
  return std::exchange(queue_->waiting, 0) > 0;
}

std::pair<WakeSender, WakeReceiver> make_wake_channel() {
  auto queue = std::make_shared<WakeQueue>();
  return {WakeSender(queue), WakeReceiver(queue)};
}

namespace {
std::mutex sender_mutex;
std::optional<WakeSender> tray_wake_sender;
}  // namespace

bool install_tray_wake_sender(WakeSender sender) {
  std::lock_guard lock(sender_mutex);
  if (tray_wake_sender && tray_wake_sender->reaches_receiver()) return false;
  tray_wake_sender = std::move(sender);
  return true;
}

void wake_tray_poller() {
  std::optional<WakeSender> sender;
  {
    std::lock_guard lock(sender_mutex);
    sender = tray_wake_sender;
  }
  // Sent outside the slot's lock: the channel has a lock of its own.
  if (sender) sender->send();
}

}  // namespace halvane::host
