/*
 * Routes mouse and keys through QAbstractButton's clicked signal and passes it on as activated
 * unless the control is inert.
 */
#include "ui/widgets/mark.hpp"

#include <QKeyEvent>

namespace widgets {

Mark::Mark(QWidget* parent) : QAbstractButton(parent) {
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (!inert_) emit activated();
  });
}

void Mark::set_inert(bool inert) {
  inert_ = inert;
  setFocusPolicy(inert ? Qt::NoFocus : Qt::TabFocus);
  if (inert && hasFocus()) clearFocus();
  // event() swallows the release once the control is inert, so a button held at that moment would
  // otherwise stay down.
  if (inert) setDown(false);
  update();
}

bool Mark::event(QEvent* event) {
  if (inert_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        // Accepted, so that the parent does not get the click or key either.
        event->accept();
        return true;
      default:
        break;
    }
  }
  return QAbstractButton::event(event);
}

void Mark::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return click();
  }
  QAbstractButton::keyPressEvent(event);
}

}  // namespace widgets
