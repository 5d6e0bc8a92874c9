/*
 * Posts one render to the owner's event loop and ignores further requests until it starts.
 */
#include "ui/widgets/render_scheduler.hpp"

#include <QMetaObject>

namespace widgets {

RenderScheduler::RenderScheduler(QObject* owner, std::function<void()> render)
    : owner_(owner), render_(std::move(render)) {}

void RenderScheduler::request() {
  if (pending_) return;
  pending_ = true;
  QMetaObject::invokeMethod(
      owner_,
      [this] {
        // Cleared first, so a request made while rendering queues another render.
        pending_ = false;
        render_();
      },
      Qt::QueuedConnection);
}

}  // namespace widgets
