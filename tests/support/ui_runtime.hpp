#pragma once

// Test doubles of the UI runtime (header-only: only the UI test programs link Qt).

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/runtime.hpp"

namespace test_support {

// One application object per test process, created on first use and never destroyed: Qt's
// own statics are gone by the time a static application object would be.
inline QApplication& qt_app() {
  static int argc = 1;
  static char name[] = "halvane-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// For test programs whose tests build widgets without a fixture that calls qt_app().
class QtAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { qt_app(); }
};

// Runs what was posted to the UI thread, including what those calls post in turn. Objects
// handed to deleteLater go too, as the running event loop would delete them.
inline void process_ui_events() {
  for (int i = 0; i < 8; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

class FakeClock final : public halvane::ui::Clock {
 public:
  std::int64_t wall_ms() const override { return wall_ms_; }
  std::chrono::steady_clock::time_point mono() const override {
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(mono_ms_));
  }
  void set_wall_ms(std::int64_t ms) { wall_ms_ = ms; }
  void advance(std::chrono::milliseconds by) {
    wall_ms_ += by.count();
    mono_ms_ += by.count();
  }

 private:
  std::int64_t wall_ms_ = 1'700'000'000'000;
  std::int64_t mono_ms_ = 0;
};

// Timers that fire only when the test advances time, in due order (ties in the order they
// were set), including timers set by a callback during the advance.
class ManualScheduler final : public halvane::ui::Scheduler {
 public:
  void after(std::chrono::milliseconds delay, QObject* guard, std::function<void()> fn) override {
    timers_.push_back(Timer{now_ + delay, next_seq_++, guard != nullptr, guard, std::move(fn)});
  }

  void advance(std::chrono::milliseconds by) {
    const auto end = now_ + by;
    for (;;) {
      auto due = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
      });
      if (due == timers_.end() || due->due > end) break;
      Timer timer = std::move(*due);
      timers_.erase(due);
      now_ = timer.due;
      if (!timer.guarded || timer.guard) {
        ++fired_;
        timer.fn();
      }
    }
    now_ = end;
  }

  std::size_t pending() const { return timers_.size(); }
  // Timers whose function ran: without a guard, or with one alive when they came due.
  std::size_t fired() const { return fired_; }

 private:
  struct Timer {
    std::chrono::milliseconds due;
    std::uint64_t seq;
    // A timer set without a guard runs whatever goes, as a Qt single shot without a context.
    bool guarded;
    QPointer<QObject> guard;
    std::function<void()> fn;
  };
  std::chrono::milliseconds now_{0};
  std::uint64_t next_seq_ = 0;
  std::size_t fired_ = 0;
  std::vector<Timer> timers_;
};

// Background jobs that run only when the test says, on the test's own thread, in any order.
class ManualExecutor final : public halvane::ui::Executor {
 public:
  void run(std::move_only_function<void()> job) override { jobs_.push_back(std::move(job)); }

  std::size_t pending() const { return jobs_.size(); }
  void run_job(std::size_t index) {
    auto job = std::move(jobs_.at(index));
    jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(index));
    job();
  }
  void run_all() {
    while (!jobs_.empty()) run_job(0);
  }

 private:
  std::vector<std::move_only_function<void()>> jobs_;
};

// Installs a runtime with a fake clock and a manual scheduler; the background executor is the
// manual one unless a test passes the real pool.
class TestRuntime {
 public:
  explicit TestRuntime(
      std::unique_ptr<halvane::ui::Executor> background = std::make_unique<ManualExecutor>()) {
    qt_app();
    auto clock = std::make_unique<FakeClock>();
    auto scheduler = std::make_unique<ManualScheduler>();
    clock_ = clock.get();
    scheduler_ = scheduler.get();
    executor_ = dynamic_cast<ManualExecutor*>(background.get());
    runtime_ = std::make_unique<halvane::ui::Runtime>(std::move(clock), std::move(scheduler),
                                                      std::move(background));
  }

  FakeClock& clock() { return *clock_; }
  ManualScheduler& scheduler() { return *scheduler_; }
  // Only with the manual executor.
  ManualExecutor& executor() { return *executor_; }
  halvane::ui::Runtime& runtime() { return *runtime_; }

 private:
  FakeClock* clock_;
  ManualScheduler* scheduler_;
  ManualExecutor* executor_;
  std::unique_ptr<halvane::ui::Runtime> runtime_;
};

}  // namespace test_support
