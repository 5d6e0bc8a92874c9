/*
 * Turns elapsed time into animation progress and progress into angles, offsets and colours. An
 * id's first query records its start in running_; later queries measure from there, and a finished
 * one-shot moves to over_, where it answers 1 from then on. The free functions at the end hold no
 * state.
 */
#include "ui/style/animation.hpp"

#include <chrono>
#include <cmath>
#include <numbers>

namespace style {

AnimClock& AnimClock::instance() {
  static AnimClock clock;
  return clock;
}

double AnimClock::progress(const QString& id, int period_ms, bool repeat) {
  if (!repeat && over_.contains(id)) return 1.0;
  const std::int64_t now = now_ms();
  auto it = running_.find(id);
  if (it == running_.end()) {
    // Clean-up runs only when a new animation starts, and before the insert, so it cannot
    // invalidate the new iterator.
    retire(now);
    it = running_.insert(id, {now, now, repeat ? std::nullopt : std::optional(period_ms)});
  }
  it->asked_ms = now;
  const std::int64_t elapsed = now - it->started_ms;
  // With a period of 800 ms, 2000 ms elapsed leaves 400, so progress is 0.5.
  if (repeat) return double(elapsed % period_ms) / period_ms;
  if (elapsed < period_ms) return double(elapsed) / period_ms;
  running_.erase(it);
  remember_over(id);
  return 1.0;
}

void AnimClock::retire(std::int64_t now) {
  for (auto it = running_.begin(); it != running_.end();) {
    const bool over = it->once_ms && now - it->started_ms >= *it->once_ms;
    if (over) remember_over(it.key());
    if (over || (!it->once_ms && now - it->asked_ms >= kIdleRepeatMs)) {
      it = running_.erase(it);
    } else {
      ++it;
    }
  }
}

void AnimClock::remember_over(const QString& id) {
  over_.insert(id);
  over_order_.push_back(id);
  // over_ and over_order_ must hold the same ids; past the limit the oldest leaves both.
  if (over_order_.size() <= kOverKept) return;
  over_.remove(over_order_.front());
  over_order_.pop_front();
}

std::int64_t AnimClock::now_ms() const {
  if (source_) return source_();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void AnimClock::set_time_source(std::function<std::int64_t()> source) {
  source_ = std::move(source);
}

void AnimClock::forget_all() {
  running_.clear();
  over_.clear();
  over_order_.clear();
}

double spin_angle(double t) { return t * 2 * std::numbers::pi; }

// Runs from -0.35 at t = 0 to 1.0 at t = 1, where the bar's left edge reaches the track's end.
double slide_offset(double t) { return t * 1.35 - 0.35; }

Hsla fade_step(const Pal& p, double t) {
  const Hsla soft = p[Role::accent_soft];
  return mix(soft, fade(soft, 0), static_cast<float>(t));
}

}  // namespace style
