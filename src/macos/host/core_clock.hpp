#pragma once

#include <chrono>
#include <stop_token>

namespace halvane::host {

// Time as the core supervisor and the core's stop see it. Tests replace it so that the restart
// schedule and the forced stop run without waiting.
class CoreClock {
 public:
  virtual ~CoreClock() = default;
  virtual std::chrono::steady_clock::time_point now() = 0;
  // Returns after the delay, or earlier once `stop` is requested.
  virtual void sleep_for(std::chrono::milliseconds delay, std::stop_token stop) = 0;
};

// The steady clock and real sleeps.
CoreClock& real_core_clock();

}  // namespace halvane::host
