#include "ui/widgets/bounded_scroll.hpp"

#include <QVBoxLayout>
#include <algorithm>

#include "ui/widgets/flex.hpp"

namespace widgets {

BoundedScroll::BoundedScroll(const QString& id, int max_height, int gap, QWidget* parent)
    : QScrollArea(parent), max_height_(max_height) {
  setObjectName(id);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* content = new QWidget;
  column_ = widgets::vbox(content, gap);
  setWidget(content);
}

QSize BoundedScroll::sizeHint() const {
  const int content = widget()->sizeHint().height();
  return {QScrollArea::sizeHint().width(), std::min(max_height_, content)};
}

QSize BoundedScroll::minimumSizeHint() const { return {0, sizeHint().height()}; }

}  // namespace widgets
