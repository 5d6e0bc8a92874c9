/*
 * Defines a toast as a comparable value with its kind, and gives errors a longer lifetime, 6
 * seconds, than successes and plain information, 3.2 seconds.
 */
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>

namespace halvane::ui::state {

enum class ToastKind : std::uint8_t { Success = 0, Error = 1, Info = 2 };

struct Toast {
  QString text;
  std::uint64_t id = 0;
  ToastKind kind = ToastKind::Info;
  bool operator==(const Toast&) const = default;
};

inline std::chrono::milliseconds toast_lifetime(ToastKind kind) {
  using std::chrono::milliseconds;
  return kind == ToastKind::Error ? milliseconds(6000) : milliseconds(3200);
}

}  // namespace halvane::ui::state
