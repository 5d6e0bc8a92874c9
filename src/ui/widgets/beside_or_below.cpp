/*
 * Puts two widgets in one box layout and turns the layout's direction on each resize, so the side
 * part goes under the column when the row gets narrow.
 */
#include "ui/widgets/beside_or_below.hpp"

#include <QBoxLayout>

#include "ui/widgets/flex.hpp"

namespace widgets {
namespace {

constexpr int kColumnRoom = 280;

}  // namespace

BesideOrBelow::BesideOrBelow(QWidget* column, QWidget* side, int gap, Qt::Alignment side_alignment)
    : row_(widgets::hbox(this, gap)), side_(side), side_alignment_(side_alignment) {
  widgets::grows(column);
  row_->addWidget(column, 1, Qt::AlignTop);
  row_->addWidget(side, 0, side_alignment);
}

void BesideOrBelow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QMargins m = row_->contentsMargins();
  const int width = this->width() - m.left() - m.right();
  // With a side hint of 120 and a spacing of 16 the limit is 416: at 415 the side part goes below,
  // at 416 it stays beside.
  const bool below = width < side_->sizeHint().width() + row_->spacing() + kColumnRoom;
  row_->setDirection(below ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  row_->setAlignment(side_, below ? Qt::AlignLeft : side_alignment_);
}

}  // namespace widgets
