/*
 * Carries calls from any thread to the UI thread as Qt events: post wraps a function in an event
 * for a target object, whose event handler runs it when the event loop delivers it.
 */
#include "ui/ui_dispatcher.hpp"

#include <QCoreApplication>
#include <QEvent>

namespace halvane::ui {
namespace {

const QEvent::Type kPostedCall = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedCall final : public QEvent {
 public:
  explicit PostedCall(std::move_only_function<void()> fn)
      : QEvent(kPostedCall), fn_(std::move(fn)) {}
  void run() { fn_(); }

 private:
  std::move_only_function<void()> fn_;
};

class CallTarget final : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != kPostedCall) return QObject::event(e);
    static_cast<PostedCall*>(e)->run();
    return true;
  }
};

}  // namespace

UiDispatcher::UiDispatcher() : target_(new CallTarget) {}

bool UiDispatcher::post(std::move_only_function<void()> fn) {
  // Held across postEvent so that shutdown cannot delete the target in between.
  std::lock_guard lock(mutex_);
  if (!alive_) return false;
  QCoreApplication::postEvent(target_, new PostedCall(std::move(fn)));
  return true;
}

void UiDispatcher::shutdown() {
  QObject* target = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (!alive_) return;
    alive_ = false;
    target = target_;
  }
  // Outside the lock, since destroying queued calls or children may run code that posts again.
  delete target;
}

}  // namespace halvane::ui
