#pragma once

#include <memory>

#include "ui/clock.hpp"
#include "ui/executor.hpp"
#include "ui/scheduler.hpp"
#include "ui/ui_dispatcher.hpp"

namespace halvane::ui {

// The UI process's clock, timers, background executor and way back to the UI thread. One is
// installed at a time (created and destroyed on the UI thread); UI code reaches it through
// `Runtime::current()`. Destroying it, or the application quitting, shuts the way back, so
// results that arrive later are dropped.
class Runtime {
 public:
  Runtime(std::unique_ptr<Clock> clock, std::unique_ptr<Scheduler> scheduler,
          std::unique_ptr<Executor> background);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& current();

  Clock& clock() const { return *clock_; }
  Scheduler& scheduler() const { return *scheduler_; }
  Executor& background() const { return *background_; }
  const std::shared_ptr<UiDispatcher>& ui() const { return ui_; }

 private:
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<Executor> background_;
  std::shared_ptr<UiDispatcher> ui_;
  QMetaObject::Connection quit_connection_;
};

// System clock, Qt timers and the background pool.
std::unique_ptr<Runtime> make_production_runtime();

}  // namespace halvane::ui
