#include "ui/widgets/box.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace widgets {
namespace {

QBrush brush_of(const Fill& fill, const QRectF& rect) {
  const style::Pal& p = style::pal();
  if (!fill.bottom) return style::to_qcolor(fill.top.resolve(p));
  QLinearGradient g(rect.topLeft(), rect.bottomLeft());
  g.setColorAt(0, style::to_qcolor(fill.top.resolve(p)));
  g.setColorAt(1, style::to_qcolor(fill.bottom->resolve(p)));
  return g;
}

double radius_in(const QRectF& rect, double radius) {
  return std::min({radius, rect.width() / 2, rect.height() / 2});
}

}  // namespace

void paint_look(QPainter& painter, const QRectF& outer, const BoxLook& look, bool hovered) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QRectF rect = outer;
  if (look.shadow) {
    rect.adjust(0, 0, 0, -1);
    const double r = radius_in(rect, look.radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 26));
    painter.drawRoundedRect(rect.translated(0, 1), r, r);
  }
  const double r = radius_in(rect, look.radius);
  const std::optional<Fill>& fill = hovered && look.hover_fill ? look.hover_fill : look.fill;
  if (fill) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush_of(*fill, rect));
    painter.drawRoundedRect(rect, r, r);
  }
  if (look.border) {
    QPen pen(style::to_qcolor(look.border->resolve(style::pal())), 1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF line = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    if (look.border_sides == kAllSides) {
      painter.drawRoundedRect(line, std::max(0.0, r - 0.5), std::max(0.0, r - 0.5));
    } else {
      if (look.border_sides & kTop) painter.drawLine(line.topLeft(), line.topRight());
      if (look.border_sides & kBottom) painter.drawLine(line.bottomLeft(), line.bottomRight());
      if (look.border_sides & kLeft) painter.drawLine(line.topLeft(), line.bottomLeft());
      if (look.border_sides & kRight) painter.drawLine(line.topRight(), line.bottomRight());
    }
  }
  painter.restore();
}

Box::Box(BoxLook look, QWidget* parent) : QFrame(parent), look_(std::move(look)) {
  if (look_.hover_fill) setAttribute(Qt::WA_Hover);
}

void Box::set_look(BoxLook look) {
  look_ = std::move(look);
  setAttribute(Qt::WA_Hover, look_.hover_fill.has_value());
  update();
}

void Box::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint_look(painter, rect(), look_, underMouse());
}

}  // namespace widgets
