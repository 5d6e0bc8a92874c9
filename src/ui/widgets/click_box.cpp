#include "ui/widgets/click_box.hpp"

#include <QMouseEvent>

namespace widgets {

ClickBox::ClickBox(widgets::BoxLook look, QWidget* parent) : widgets::Box(std::move(look), parent) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

void ClickBox::enterEvent(QEnterEvent* event) {
  widgets::Box::enterEvent(event);
  emit entered();
}

void ClickBox::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void ClickBox::mouseReleaseEvent(QMouseEvent* event) {
  const bool inside = rect().contains(event->position().toPoint());
  const bool click = std::exchange(pressed_, false) && event->button() == Qt::LeftButton && inside;
  event->accept();
  if (click) emit clicked();
}

}  // namespace widgets
