/*
 * Wraps a plain label in a focusable widget and reports a left click, Enter or Space through the
 * same clicked signal.
 */
#include "ui/widgets/link.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "ui/style/font.hpp"
#include "ui/widgets/accessibility.hpp"
#include "ui/widgets/label.hpp"

namespace widgets {

Link::Link(const QString& id, const QString& text, QWidget* parent) : QWidget(parent) {
  install_accessibility();
  setObjectName(id);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // Fixed both ways keeps the clickable area to the content instead of the whole row.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  label_ = plain_label(text);
  style::set_face(label_, {13});
  label_->setWordWrap(false);
  set_ink(label_, style::Role::accent);
  layout->addWidget(label_, 0, Qt::AlignVCenter);
  setAccessibleName(text);
}

// The cast holds because the constructor installs a QHBoxLayout; a layout of another kind there
// would break it.
QHBoxLayout* Link::row() const { return static_cast<QHBoxLayout*>(layout()); }

void Link::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing the button outside the link cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

void Link::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Space) {
    emit clicked();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace widgets
