#include "ui/widgets/spinner.hpp"

#include <QPainter>
#include <numbers>

#include "ui/style/animation.hpp"
#include "ui/style/icon.hpp"
#include "ui/widgets/frame_ticker.hpp"

namespace widgets {

Spinner::Spinner(const QString& id, style::Ink ink, int px, QWidget* parent)
    : QWidget(parent), ink_(std::move(ink)), px_(px) {
  setObjectName(id);
  setFixedSize(px, px);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

Spinner::~Spinner() { FrameTicker::instance().detach(this); }

double Spinner::angle() const {
  return style::spin_angle(
      style::AnimClock::instance().progress(objectName(), style::kSpinPeriodMs, true));
}

void Spinner::set_ink(style::Ink ink) {
  ink_ = std::move(ink);
  update();
}

void Spinner::set_opacity(double opacity) {
  opacity_ = opacity;
  update();
}

void Spinner::paintEvent(QPaintEvent*) {
  const QColor colour = style::to_qcolor(ink_.resolve(style::pal()));
  const QPixmap pixmap = style::icon_pixmap(style::Icon::spinner, colour, px_, devicePixelRatioF());
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setOpacity(opacity_);
  painter.translate(px_ / 2.0, px_ / 2.0);
  painter.rotate(angle() * 180 / std::numbers::pi);
  painter.drawPixmap(QPointF(-px_ / 2.0, -px_ / 2.0), pixmap);
}

void Spinner::showEvent(QShowEvent*) { FrameTicker::instance().attach(this); }

void Spinner::hideEvent(QHideEvent*) { FrameTicker::instance().detach(this); }

}  // namespace widgets
