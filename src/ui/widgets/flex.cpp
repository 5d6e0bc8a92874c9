/*
 * Sets up box layouts and the size policy of widgets that fill a row.
 */
#include "ui/widgets/flex.hpp"

#include <QWidget>

namespace widgets {

QHBoxLayout* hbox(QWidget* owner, int gap, QMargins padding) {
  auto* layout = new QHBoxLayout(owner);
  layout->setSpacing(gap);
  layout->setContentsMargins(padding);
  return layout;
}

QVBoxLayout* vbox(QWidget* owner, int gap, QMargins padding) {
  auto* layout = new QVBoxLayout(owner);
  layout->setSpacing(gap);
  layout->setContentsMargins(padding);
  return layout;
}

void grows(QWidget* widget) {
  QSizePolicy policy = widget->sizePolicy();
  // Ignored leaves the size hint out, so the width comes from the free space, shared by stretch.
  policy.setHorizontalPolicy(QSizePolicy::Ignored);
  policy.setHorizontalStretch(1);
  widget->setSizePolicy(policy);
}

}  // namespace widgets
