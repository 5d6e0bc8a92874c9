/*
 * Paints a rounded track with a bar whose rectangle comes from either the percent or a shared
 * clock. Being shown, hidden or given a new percent decides whether the widget is attached to the
 * frame ticker, so a determinate or hidden bar asks for no frames.
 */
#include "ui/widgets/progress.hpp"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/style/animation.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/frame_ticker.hpp"

namespace widgets {

// 150 gives 1.0, 37.5 gives 0.375 and -5 gives 0.
double fill_fraction(float percent) { return std::clamp(double(percent), 0.0, 100.0) / 100; }

ProgressBar::ProgressBar(const QString& id, std::optional<float> percent, QWidget* parent)
    : QWidget(parent), percent_(percent) {
  setObjectName(id);
  setFixedHeight(6);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The ticker was handed `this`, so it must let go before the widget is gone.
ProgressBar::~ProgressBar() { FrameTicker::instance().detach(this); }

void ProgressBar::set_percent(std::optional<float> percent) {
  percent_ = percent;
  follow_ticker();
  update();
}

void ProgressBar::follow_ticker() {
  if (isVisible() && !percent_) {
    FrameTicker::instance().attach(this);
  } else {
    FrameTicker::instance().detach(this);
  }
}

QRectF ProgressBar::bar_rect() const {
  if (percent_) return QRectF(0, 0, width() * fill_fraction(*percent_), height());
  const double t = style::AnimClock::instance().progress(objectName(), style::kSlidePeriodMs, true);
  return QRectF(style::slide_offset(t) * width(), 0, width() * 0.35, height());
}

void ProgressBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  BoxLook track;
  track.fill = Fill{style::Role::raised};
  track.radius = kRound;
  paint_look(painter, rect(), track, false);
  QPainterPath clip;
  clip.addRoundedRect(rect(), height() / 2.0, height() / 2.0);
  // A bar narrower than the track's height would stick out of its round end: 2 % of 100 px is 2 px
  // wide in a track 6 px high.
  painter.setClipPath(clip);
  const QRectF bar = bar_rect();
  if (bar.width() <= 0) return;
  BoxLook fill;
  fill.fill = Fill{style::Role::accent};
  fill.radius = kRound;
  paint_look(painter, bar, fill, false);
}

void ProgressBar::showEvent(QShowEvent*) { follow_ticker(); }

void ProgressBar::hideEvent(QHideEvent*) { FrameTicker::instance().detach(this); }

}  // namespace widgets
