#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

namespace halvane::ui {

// The one way back to the UI thread. Any thread may post; after shutdown (quitting) posts are
// dropped, and calls already queued are destroyed without running.
class UiDispatcher {
 public:
  // Create on the UI thread, and shut down there before the last owner lets go: workers may
  // hold the dispatcher past the UI's end.
  UiDispatcher();
  UiDispatcher(const UiDispatcher&) = delete;
  UiDispatcher& operator=(const UiDispatcher&) = delete;

  // Any thread. False when the dispatcher is shut down and `fn` was dropped.
  bool post(std::move_only_function<void()> fn);

  // UI thread. Idempotent.
  void shutdown();

  // UI thread. Objects parented here are destroyed on the UI thread at shutdown at the latest.
  QObject* anchor() const { return target_; }

 private:
  std::mutex mutex_;
  QObject* target_;
  bool alive_ = true;
};

}  // namespace halvane::ui
