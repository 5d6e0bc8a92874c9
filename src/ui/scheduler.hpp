#pragma once

#include <QObject>
#include <chrono>
#include <functional>

namespace halvane::ui {

// Foreground timers: `fn` runs on the UI thread after `delay`, unless `guard` is destroyed
// first. Tests substitute a scheduler that they advance by hand.
class Scheduler {
 public:
  virtual ~Scheduler() = default;
  virtual void after(std::chrono::milliseconds delay, QObject* guard, std::function<void()> fn) = 0;
};

class QtScheduler final : public Scheduler {
 public:
  void after(std::chrono::milliseconds delay, QObject* guard, std::function<void()> fn) override;
};

}  // namespace halvane::ui
