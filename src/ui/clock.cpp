/*
 * Reads the standard clocks: system time cut to whole milliseconds, and the steady clock's time
 * point as it is.
 */
#include "ui/clock.hpp"

namespace halvane::ui {

std::int64_t SystemClock::wall_ms() const {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
}

std::chrono::steady_clock::time_point SystemClock::mono() const {
  return std::chrono::steady_clock::now();
}

}  // namespace halvane::ui
