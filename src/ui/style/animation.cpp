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
  const std::int64_t now = now_ms();
  auto it = started_.constFind(id);
  if (it == started_.constEnd()) it = started_.insert(id, now);
  const std::int64_t elapsed = now - *it;
  if (!repeat) return elapsed >= period_ms ? 1.0 : double(elapsed) / period_ms;
  return double(elapsed % period_ms) / period_ms;
}

std::int64_t AnimClock::now_ms() const {
  if (source_) return source_();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void AnimClock::set_time_source(std::function<std::int64_t()> source) {
  source_ = std::move(source);
}

void AnimClock::forget_all() { started_.clear(); }

double spin_angle(double t) { return t * 2 * std::numbers::pi; }

double slide_offset(double t) { return t * 1.35 - 0.35; }

Hsla fade_step(const Pal& p, double t) {
  const Hsla soft = p[Role::accent_soft];
  return mix(soft, fade(soft, 0), static_cast<float>(t));
}

}  // namespace style
