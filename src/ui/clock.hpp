#pragma once

#include <chrono>
#include <cstdint>

namespace halvane::ui {

// Time as the UI reads it; tests substitute a clock they move by hand.
class Clock {
 public:
  virtual ~Clock() = default;
  // UTC milliseconds since the Unix epoch.
  virtual std::int64_t wall_ms() const = 0;
  // For durations only (download progress); never jumps with the wall clock.
  virtual std::chrono::steady_clock::time_point mono() const = 0;
};

class SystemClock final : public Clock {
 public:
  std::int64_t wall_ms() const override;
  std::chrono::steady_clock::time_point mono() const override;
};

}  // namespace halvane::ui
