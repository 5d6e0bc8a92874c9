/*
 * Runs delayed callbacks through Qt's single-shot timers, with `guard` as context object.
 */
#include "ui/scheduler.hpp"

#include <QTimer>

namespace halvane::ui {

void QtScheduler::after(std::chrono::milliseconds delay, QObject* guard, std::function<void()> fn) {
  QTimer::singleShot(delay, guard, std::move(fn));
}

}  // namespace halvane::ui
