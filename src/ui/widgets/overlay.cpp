/*
 * Dims the parent, keeps the mouse from it and lays one content widget on top. A resize of the
 * parent reaches eventFilter, which sets the overlay's geometry; the resizeEvent that follows
 * places the content, while a layout request from the content itself places it again under the
 * keeping rule. The content and the followed parent are held by QPointer, so one destroyed
 * elsewhere reads as null.
 */
#include "ui/widgets/overlay.hpp"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/style/pal.hpp"

namespace widgets {
namespace {

constexpr int kPadding = 20;

// One layer of a soft shadow around a rounded rectangle, approximated by a few widening rings.
void paint_shadow(QPainter& painter, QRectF rect, double radius, double dy, double blur,
                  double spread) {
  // A negative spread shrinks the rectangle: -3 takes 3 px off each side before the rings widen
  // it.
  rect = rect.translated(0, dy).adjusted(-spread, -spread, spread, spread);
  const int steps = std::max(1, static_cast<int>(blur / 2));
  painter.setPen(Qt::NoPen);
  // The widest ring comes first and the rings overlap, so the shade adds up towards the box. A
  // blur of 15 gives 7 rings with alpha 3 each, reaching from 7.5 px down to about 1 px.
  for (int i = steps; i >= 1; --i) {
    const double grow = blur * i / steps / 2;
    painter.setBrush(QColor(0, 0, 0, static_cast<int>(26.0 / steps)));
    painter.drawRoundedRect(rect.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
  }
}

}  // namespace

Overlay::Overlay(const QString& id, QWidget* parent) : QWidget(parent) {
  setObjectName(id);
  setAttribute(Qt::WA_NoMousePropagation);
  setAttribute(Qt::WA_Hover);
  follow_parent();
}

void Overlay::set_content(QWidget* content) {
  if (content_) delete content_;
  content_ = content;
  content->setParent(this);
  content->setAttribute(Qt::WA_NoMousePropagation);
  content->installEventFilter(this);
  // setParent leaves a widget hidden, so it has to be shown again.
  content->show();
  place_content();
}

void Overlay::set_top(int px) {
  top_ = px;
  place_content();
}

void Overlay::place_content(Placing placing) {
  if (!content_) return;
  const QRect area = rect().marginsRemoved(top_ ? QMargins(kPadding, *top_, kPadding, 0)
                                                : QMargins(kPadding, kPadding, kPadding, kPadding));
  // A parent narrower than the two 20 px margins makes the area's width negative, hence the floor
  // at 0.
  const int width = std::max(0, std::min(content_->maximumWidth(), area.width()));
  const int wanted = content_->hasHeightForWidth() ? content_->heightForWidth(width)
                                                   : content_->sizeHint().height();
  const int height = std::max(0, std::min(wanted, area.height()));
  int y = area.top() + (top_ ? 0 : (area.height() - height) / 2);
  // A dialog whose content changes keeps its top edge, moving up only as far as it must to fit.
  if (placing == Placing::Keep && !top_) {
    // QRect::bottom() is top + height - 1, hence the + 1. In an area from 20 to 580, content at y
    // 200 growing to 450 px moves up to 130.
    y = std::max(area.top(), std::min(content_->y(), area.bottom() + 1 - height));
  }
  content_->setGeometry(area.left() + (area.width() - width) / 2, y, width, height);
  // The shadow is painted by the overlay around the content, so moved content needs it drawn anew.
  update();
}

void Overlay::resizeEvent(QResizeEvent*) { place_content(); }

void Overlay::follow_parent() {
  if (followed_) followed_->removeEventFilter(this);
  followed_ = parentWidget();
  if (!followed_) return;
  followed_->installEventFilter(this);
  setGeometry(followed_->rect());
  raise();
}

bool Overlay::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ParentChange:
      follow_parent();
      break;
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) emit backdrop_pressed();
      event->accept();
      return true;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      event->accept();
      return true;
    default:
      break;
  }
  return QWidget::event(event);
}

bool Overlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == followed_ && event->type() == QEvent::Resize) setGeometry(followed_->rect());
  if (watched == content_ && event->type() == QEvent::LayoutRequest) {
    place_content(Placing::Keep);
  }
  return false;
}

void Overlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), style::pal().is_dark ? QColor(0x06, 0x08, 0x0c, 0x8c)
                                                : QColor(0x0f, 0x17, 0x2a, 0x4d));
  if (!content_) return;
  const QRectF box = content_->geometry();
  paint_shadow(painter, box, 16, 10, 15, -3);
  paint_shadow(painter, box, 16, 4, 6, -4);
}

}  // namespace widgets
