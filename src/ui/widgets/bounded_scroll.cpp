#include "ui/widgets/bounded_scroll.hpp"

#include <QEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "ui/widgets/flex.hpp"
#include "ui/widgets/modal.hpp"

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
  content->installEventFilter(this);
}

int BoundedScroll::max_height() const {
  return in_modal_body(this) ? std::numeric_limits<int>::max() : max_height_;
}

int BoundedScroll::heightForWidth(int width) const {
  const QWidget* content = widget();
  const int height =
      content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
  return std::min(max_height(), height);
}

QSize BoundedScroll::sizeHint() const {
  return {QScrollArea::sizeHint().width(), std::min(max_height(), widget()->sizeHint().height())};
}

QSize BoundedScroll::minimumSizeHint() const { return {0, sizeHint().height()}; }

bool BoundedScroll::event(QEvent* event) {
  // Polished once its place is known, before the first layout: a scroll bar that showed while the
  // column had no height yet would narrow its rows and stay.
  if (event->type() == QEvent::Polish) {
    setVerticalScrollBarPolicy(in_modal_body(this) ? Qt::ScrollBarAlwaysOff
                                                   : Qt::ScrollBarAsNeeded);
  }
  return QScrollArea::event(event);
}

bool BoundedScroll::eventFilter(QObject* watched, QEvent* event) {
  // The content's new height reaches the layout that holds the list.
  if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
  return QScrollArea::eventFilter(watched, event);
}

}  // namespace widgets
