/*
 * Hands work to Qt's event queue; being queued, it runs later even when posted from the main
 * thread itself.
 */
#include "macos/host/main_queue.hpp"

#include <QCoreApplication>
#include <QMetaObject>

namespace halvane::host {

void post_to_main(std::function<void()> work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

}  // namespace halvane::host
