/*
 * Flows child items left to right into lines for Qt's layout system. Both heightForWidth, which
 * only measures, and setGeometry, which moves the children, go through arrange, so the height
 * reported to the parent follows the same line breaks as the placement. Items that report
 * themselves empty, such as hidden widgets, take no part in sizes or lines.
 */
#include "ui/widgets/wrap_row.hpp"

#include <QWidget>
#include <QWidgetItem>
#include <algorithm>
#include <vector>

namespace widgets {

WrapRow::WrapRow(QWidget* owner, int gap, int line_gap, QMargins padding)
    : QLayout(owner), gap_(gap), line_gap_(line_gap) {
  setContentsMargins(padding);
}

// The layout owns its items, not the widgets behind them: deleting a QWidgetItem leaves the widget
// to its parent.
WrapRow::~WrapRow() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapRow::add(QWidget* widget, bool push_right, int width) {
  addChildWidget(widget);
  entries_.append({new QWidgetItem(widget), push_right, width});
  invalidate();
}

void WrapRow::addItem(QLayoutItem* item) { entries_.append({item, false, 0}); }

int WrapRow::count() const { return int(entries_.size()); }

QLayoutItem* WrapRow::itemAt(int index) const {
  return index >= 0 && index < entries_.size() ? entries_[index].item : nullptr;
}

QLayoutItem* WrapRow::takeAt(int index) {
  if (index < 0 || index >= entries_.size()) return nullptr;
  return entries_.takeAt(index).item;
}

Qt::Orientations WrapRow::expandingDirections() const { return {}; }

bool WrapRow::hasHeightForWidth() const { return true; }

int WrapRow::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  return arrange(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

QSize WrapRow::minimumSize() const {
  QSize size;
  for (const Entry& e : entries_) {
    // Each child may end up alone on a line, so the widest minimum counts, not the sum.
    if (!e.item->isEmpty()) size = size.expandedTo(e.item->minimumSize());
  }
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize WrapRow::sizeHint() const {
  int width = 0, height = 0, shown = 0;
  for (const Entry& e : entries_) {
    if (e.item->isEmpty()) continue;
    const QSize hint = e.item->sizeHint();
    // The gap goes before each visible child but the first: widths 80 and 60 with a gap of 10 give
    // 150.
    width += (e.width > 0 ? e.width : hint.width()) + (shown++ ? gap_ : 0);
    height = std::max(height, hint.height());
  }
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void WrapRow::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect.marginsRemoved(contentsMargins()), true);
}

int WrapRow::arrange(const QRect& area, bool place) const {
  struct Placed {
    QLayoutItem* item;
    bool push_right;
    int width;
    int height;
  };
  const int line_width = std::max(0, area.width());
  std::vector<Placed> line;
  int used = 0, top = area.top();
  const auto close_line = [&] {
    if (line.empty()) return;
    int height = 0;
    for (const Placed& p : line) height = std::max(height, p.height);
    if (place) {
      const auto pushed =
          std::find_if(line.begin(), line.end(), [](const Placed& p) { return p.push_right; });
      int pushed_width = 0;
      for (auto it = pushed; it != line.end(); ++it) {
        pushed_width += it->width + (it != pushed ? gap_ : 0);
      }
      int x = area.left();
      for (auto it = line.begin(); it != line.end(); ++it) {
        if (it == pushed) x = std::max(x, area.left() + line_width - pushed_width);
        it->item->setGeometry(QRect(x, top + (height - it->height) / 2, it->width, it->height));
        x += it->width + gap_;
      }
    }
    top += height + line_gap_;
    line.clear();
    used = 0;
  };
  for (const Entry& e : entries_) {
    if (e.item->isEmpty()) continue;
    const int wanted = e.width > 0 ? e.width : e.item->sizeHint().width();
    const int width = std::clamp(wanted, e.item->minimumSize().width(),
                                 std::max(line_width, e.item->minimumSize().width()));
    const int needed = line.empty() ? width : used + gap_ + width;
    if (!line.empty() && needed > line_width) close_line();
    const int height =
        e.item->hasHeightForWidth() ? e.item->heightForWidth(width) : e.item->sizeHint().height();
    line.push_back({e.item, e.push_right, width, height});
    // Not simply `needed`: close_line may just have emptied the line, and then no gap precedes
    // this child.
    used = line.size() == 1 ? width : used + gap_ + width;
  }
  close_line();
  // Drops the gap after the last line: heights 20 and 30 with a line gap of 5 advance top by 60,
  // and 55 is returned.
  return std::max(0, top - area.top() - (top > area.top() ? line_gap_ : 0));
}

}  // namespace widgets
