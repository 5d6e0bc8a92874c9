#include "ui/widgets/frame_ticker.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace widgets {

FrameTicker& FrameTicker::instance() {
  // Owned by the application object, so that its timer goes before the event loop does.
  static QPointer<FrameTicker> ticker;
  if (!ticker) ticker = new FrameTicker;
  return *ticker;
}

FrameTicker::FrameTicker() : QObject(QCoreApplication::instance()) {
  timer_.setInterval(kFrameMs);
  connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

void FrameTicker::attach(QWidget* control) {
  if (std::ranges::find(controls_, control) == controls_.end()) controls_.push_back(control);
  if (!timer_.isActive()) timer_.start();
}

void FrameTicker::detach(QWidget* control) {
  std::erase(controls_, control);
  if (controls_.empty()) timer_.stop();
}

void FrameTicker::tick() {
  // A control scrolled away or covered costs nothing.
  for (QWidget* control : controls_) {
    if (!control->visibleRegion().isEmpty()) control->update();
  }
}

}  // namespace widgets
