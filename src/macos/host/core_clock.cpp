/*
 * Implements CoreClock on the system's steady clock, as one shared object.
 */
#include "macos/host/core_clock.hpp"

#include <condition_variable>
#include <mutex>

namespace halvane::host {
namespace {

class RealCoreClock final : public CoreClock {
 public:
  std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }

  void sleep_for(std::chrono::milliseconds delay, std::stop_token stop) override {
    std::mutex mutex;
    std::condition_variable_any never_notified;
    std::unique_lock lock(mutex);
    // The predicate stays false, so a spurious wake-up does not end the sleep; the delay or a stop
    // request does.
    never_notified.wait_for(lock, stop, delay, [] { return false; });
  }
};

}  // namespace

CoreClock& real_core_clock() {
  static RealCoreClock clock;
  return clock;
}

}  // namespace halvane::host
