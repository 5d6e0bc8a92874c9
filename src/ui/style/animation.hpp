#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "ui/style/pal.hpp"

namespace style {

// Start times of the animations, keyed by element id, so that a widget rebuilt under the same id
// continues its animation instead of restarting it, and a one-shot animation never replays. A
// one-shot animation that is over leaves only its id, among a bounded number of the latest ones;
// a repeating one nobody asked about for a minute is forgotten (its widget went, or was hidden
// long enough that a new start cannot be seen).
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
  // How many ids the clock holds, running or over.
  std::size_t held() const { return std::size_t(running_.size() + over_.size()); }

  // The one-shot animations over that are remembered: far more than the rows of any list (the
  // activity list holds 300 calls), so that only an id long gone from every view is forgotten.
  static constexpr std::size_t kOverKept = 1024;
  static constexpr std::int64_t kIdleRepeatMs = 60'000;

 private:
  struct Running {
    std::int64_t started_ms = 0;
    std::int64_t asked_ms = 0;
    // A one-shot animation's length; none for a repeating one.
    std::optional<int> once_ms;
  };
  // Moves the one-shot animations that are over from `running_` to `over_`, also those whose
  // widget went before they ended, and drops the idle repeating ones.
  void retire(std::int64_t now);
  void remember_over(const QString& id);

  QHash<QString, Running> running_;
  QSet<QString> over_;
  // The ids of `over_`, oldest first.
  std::deque<QString> over_order_;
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
