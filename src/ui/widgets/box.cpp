/*
 * Paints rounded boxes from a BoxLook and tells callers which flat colours lie under an area.
 * Box::paintEvent passes its look to paint_look, which fills small repaints as plain rectangles
 * and draws the rounded shapes otherwise. For a clipping look, update_clip sets a mask and keeps
 * an overlay child that draws the border above the other children. The mask depends on size and
 * look, so update_clip must run after either changes. flat_layers uses the same fill choice and
 * interior test as the painting, and the two must stay in step.
 */
#include "ui/widgets/box.hpp"

#include <QChildEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <functional>
#include <utility>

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

// A radius beyond half the shorter side is cut to that half: kRound on a 38 by 22 box gives 11.
double radius_in(const QRectF& rect, double radius) {
  return std::min({radius, rect.width() / 2, rect.height() / 2});
}

const QColor kShadow(0, 0, 0, 26);

// Small repaints (a ticking time, a spinner) mostly land well inside a box, away from its border
// and corners, where the look is just its fill over its shadow.
bool inside_flat_interior(const QRectF& outer, const BoxLook& look, const QRect& exposed) {
  // An empty rectangle means the caller gave no exposed part, so the whole look is painted.
  if (exposed.isEmpty()) return false;
  const double inset = radius_in(outer, look.radius) + 2;
  // A square box has an inset of just 2, so column 2 would pass the test below although the bar
  // covers columns 0 to 2.
  if (look.left_bar && exposed.left() < kLeftBarWidth) return false;
  return outer.adjusted(inset, inset, -inset, -inset).contains(QRectF(exposed));
}

void paint_left_bar(QPainter& painter, const QRectF& rect, const BoxLook& look) {
  const bool top_rule = look.border && (look.border_sides & kTop);
  const QRectF bar(rect.left(), rect.top() + (top_rule ? 1 : 0), kLeftBarWidth,
                   rect.height() - (top_rule ? 1 : 0));
  painter.fillRect(bar, style::to_qcolor(look.left_bar->resolve(style::pal())));
}

const std::optional<Fill>& fill_in_force(const BoxLook& look, bool hovered) {
  return hovered && look.hover_fill ? look.hover_fill : look.fill;
}

}  // namespace

void paint_look(QPainter& painter, const QRectF& outer, const BoxLook& look, bool hovered,
                const QRect& exposed) {
  const std::optional<Fill>& fill = fill_in_force(look, hovered);
  QRectF rect = outer;
  // The last pixel row is left to the shadow: a box 40 high gets a body of 39, and the same shape
  // moved down by 1 shows in row 39.
  if (look.shadow) rect.adjust(0, 0, 0, -1);
  if (inside_flat_interior(outer, look, exposed)) {
    if (look.shadow) painter.fillRect(exposed, kShadow);
    // The brush spans the whole body, not the exposed part, so a gradient repainted in pieces has
    // no seams.
    if (fill) painter.fillRect(exposed, brush_of(*fill, rect));
    return;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (look.shadow) {
    const double r = radius_in(rect, look.radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kShadow);
    painter.drawRoundedRect(rect.translated(0, 1), r, r);
  }
  const double r = radius_in(rect, look.radius);
  if (fill) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush_of(*fill, rect));
    painter.drawRoundedRect(rect, r, r);
  }
  if (look.border) {
    QPen pen(style::to_qcolor(look.border->resolve(style::pal())), 1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A 1 px pen reaches half a pixel to both sides of its line. The half pixel inset therefore
    // keeps the stroke within the outermost pixels, and the radius shrinks with it to keep the
    // corners concentric.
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
  // Drawn last, so the bar also covers a left border.
  if (look.left_bar) paint_left_bar(painter, rect, look);
}

namespace {

// Lies over the children of a clipping box and lets the mouse through to them. It asks for the
// look at each paint, so a new look needs no new overlay.
class BorderOverlay : public QWidget {
 public:
  BorderOverlay(QWidget* parent, std::function<BoxLook()> look)
      : QWidget(parent), look_(std::move(look)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    const BoxLook whole = look_();
    BoxLook border;
    border.border = whole.border;
    border.border_sides = whole.border_sides;
    border.radius = whole.radius;
    QPainter painter(this);
    QRectF rect = QRectF(this->rect()).adjusted(0, 0, 0, -whole.margin_bottom);
    // The look passed on has no shadow, so paint_look would not take off the shadow's row. Without
    // this step the border would sit 1 px below the body's edge.
    if (whole.shadow) rect.adjust(0, 0, 0, -1);
    paint_look(painter, rect, border, false, event->rect());
  }

 private:
  std::function<BoxLook()> look_;
};

}  // namespace

Box::Box(BoxLook look, QWidget* parent) : QFrame(parent), look_(std::move(look)) {
  if (look_.hover_fill) setAttribute(Qt::WA_Hover);
  update_clip();
}

void Box::set_look(BoxLook look) {
  look_ = std::move(look);
  // Never switched off: a control built on a box follows the pointer whatever its look.
  if (look_.hover_fill) setAttribute(Qt::WA_Hover);
  update_clip();
  update();
}

QRectF Box::painted_rect() const { return QRectF(rect()).adjusted(0, 0, 0, -look_.margin_bottom); }

void Box::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  BoxLook look = look_;
  // The overlay draws the border of a clipping box, above the children.
  if (look.clip) look.border.reset();
  paint_look(painter, painted_rect(), look, underMouse(), event->rect());
}

// An empty list means the box paints nothing there, while nullopt means its painting can't be told
// as flat colours. A plain fill with a shadow gives two layers in the middle, the shadow and then
// the fill; near an edge it gives nullopt.
std::optional<std::vector<QColor>> Box::flat_layers(const QRect& area) const {
  if (autoFillBackground() || testAttribute(Qt::WA_StyledBackground)) return std::nullopt;
  if (look_.left_bar && area.left() < kLeftBarWidth) return std::nullopt;
  const std::optional<Fill>& fill = fill_in_force(look_, underMouse());
  if (!fill && !look_.border && !look_.shadow) return std::vector<QColor>{};
  if (!inside_flat_interior(painted_rect(), look_, area) || (fill && fill->bottom)) {
    return std::nullopt;
  }
  std::vector<QColor> layers;
  if (look_.shadow) layers.push_back(kShadow);
  if (fill) layers.push_back(style::to_qcolor(fill->top.resolve(style::pal())));
  return layers;
}

void Box::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  update_clip();
}

void Box::childEvent(QChildEvent* event) {
  QFrame::childEvent(event);
  // A new child widget is stacked above its older siblings and would hide the border. Layouts and
  // other plain objects have no place in that stack.
  if (border_ && event->added() && event->child() != border_ && event->child()->isWidgetType()) {
    border_->raise();
  }
}

void Box::update_clip() {
  if (!look_.clip) {
    clearMask();
    // The pointer is null before the overlay goes, so no event sent during the delete can reach it
    // through border_.
    delete std::exchange(border_, nullptr);
    return;
  }
  if (!border_) border_ = new BorderOverlay(this, [this] { return look_; });
  border_->setGeometry(rect());
  border_->raise();
  // The mask leaves out the bottom margin but keeps the shadow's row, which is part of the painted
  // rectangle.
  const QRectF box = painted_rect();
  QPainterPath path;
  const double r = radius_in(box, look_.radius);
  path.addRoundedRect(box, r, r);
  setMask(QRegion(path.toFillPolygon().toPolygon()));
}

}  // namespace widgets
