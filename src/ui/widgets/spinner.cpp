#include "ui/widgets/spinner.hpp"

#include <QPainter>
#include <numbers>

#include "ui/style/animation.hpp"
#include "ui/style/icon.hpp"
#include "ui/widgets/backdrop.hpp"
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
  // Over a flat colour the spinner paints it itself and is opaque, so that its frames leave the
  // layers beneath unpainted. Where that stops holding, the layers beneath were skipped this
  // once: paint again at once, transparent.
  const std::optional<QColor> backdrop = flat_backdrop(*this);
  if (backdrop) painter.fillRect(rect(), *backdrop);
  if (testAttribute(Qt::WA_OpaquePaintEvent) != backdrop.has_value()) {
    setAttribute(Qt::WA_OpaquePaintEvent, backdrop.has_value());
    if (!backdrop) update();
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setOpacity(opacity_);
  painter.translate(px_ / 2.0, px_ / 2.0);
  painter.rotate(angle() * 180 / std::numbers::pi);
  painter.drawPixmap(QPointF(-px_ / 2.0, -px_ / 2.0), pixmap);
}

void Spinner::showEvent(QShowEvent*) { FrameTicker::instance().attach(this); }

void Spinner::hideEvent(QHideEvent*) { FrameTicker::instance().detach(this); }

}  // namespace widgets
