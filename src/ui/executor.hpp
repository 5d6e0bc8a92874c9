#pragma once

#include <functional>

namespace halvane::ui {

// Where request work runs: never the UI thread in production.
class Executor {
 public:
  virtual ~Executor() = default;
  virtual void run(std::move_only_function<void()> job) = 0;
};

// The process-wide background pool. It is never destroyed, so quitting never waits for a
// request that is still blocked in the network.
class PoolExecutor final : public Executor {
 public:
  void run(std::move_only_function<void()> job) override;
};

}  // namespace halvane::ui
