#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>

#include "ui/style/pal.hpp"

namespace style {

// Start times of the animations, keyed by element id, so that a widget rebuilt under the same id
// continues its animation instead of restarting it, and a one-shot animation never replays.
class AnimClock {
 public:
  static AnimClock& instance();

  // Progress 0..1 of the animation `id` with the given period; the first query starts it. A
  // repeating animation wraps around; a one-shot one stays at 1 once done.
  double progress(const QString& id, int period_ms, bool repeat);

  std::int64_t now_ms() const;

  // Tests drive time by hand; an empty function restores the monotonic clock.
  void set_time_source(std::function<std::int64_t()> source);
  void forget_all();

 private:
  QHash<QString, std::int64_t> started_;
  std::function<std::int64_t()> source_;
};

inline constexpr int kSpinPeriodMs = 800;
inline constexpr int kSlidePeriodMs = 1200;
inline constexpr int kFadePeriodMs = 900;

// The rotation of a spinner in radians at progress t.
double spin_angle(double t);

// The left edge of a sliding bar, as a fraction of its track's width, at progress t.
double slide_offset(double t);

// The background of a fresh row at progress t: accent_soft fading to transparent.
Hsla fade_step(const Pal& p, double t);

}  // namespace style
