/*
 * Turns the enter and leave events of one widget into callback calls with true or false, and lets
 * the events travel on to the widget.
 */
#include "ui/widgets/pointer_watch.hpp"

#include <QEvent>
#include <QWidget>
#include <utility>

namespace widgets {

PointerWatch::PointerWatch(QWidget* watched, std::function<void(bool over)> changed)
    : QObject(watched), changed_(std::move(changed)) {
  watched->installEventFilter(this);
}

bool PointerWatch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
    changed_(event->type() == QEvent::Enter);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace widgets
