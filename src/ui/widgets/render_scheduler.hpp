#pragma once

#include <QObject>
#include <functional>

namespace widgets {

// Coalesces render requests: any number of requests before the event loop runs again lead to one
// queued call of the render function. Nothing runs after the owner is destroyed.
class RenderScheduler {
 public:
  RenderScheduler(QObject* owner, std::function<void()> render);

  void request();
  bool pending() const { return pending_; }

 private:
  QObject* owner_;
  std::function<void()> render_;
  bool pending_ = false;
};

}  // namespace widgets
