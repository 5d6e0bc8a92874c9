/*
 * Turns a painted box into a clickable control by tracking a left press until its release. Mouse
 * and keyboard both end in the clicked signal, but keys count only after act_as_button().
 */
#include "ui/widgets/click_box.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

#include "ui/widgets/accessibility.hpp"

namespace widgets {

ClickBox::ClickBox(widgets::BoxLook look, QWidget* parent) : widgets::Box(std::move(look), parent) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

bool ClickBox::event(QEvent* event) {
  // Qt sends Enter also to a box shown under a pointer at rest; only a real move sends HoverMove.
  const bool moved = event->type() == QEvent::HoverMove;
  // The box handles the move first, so its hover state is up to date when listeners hear of it.
  const bool handled = widgets::Box::event(event);
  if (moved) emit pointer_moved();
  return handled;
}

void ClickBox::act_as_button() {
  install_accessibility();
  button_ = true;
  setFocusPolicy(Qt::StrongFocus);
}

void ClickBox::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (button_ && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
    event->accept();
    emit clicked();
    return;
  }
  widgets::Box::keyPressEvent(event);
}

void ClickBox::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void ClickBox::mouseReleaseEvent(QMouseEvent* event) {
  const bool inside = rect().contains(event->position().toPoint());
  // Releasing any button ends the press, so one press gives one click at most. A left press
  // dragged outside and released there gives none.
  const bool click = std::exchange(pressed_, false) && event->button() == Qt::LeftButton && inside;
  event->accept();
  if (click) emit clicked();
}

}  // namespace widgets
