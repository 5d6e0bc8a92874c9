#pragma once

#include <QLayout>
#include <QList>

namespace widgets {

// A row whose children move to a next line when the width runs out, each line's children centred
// vertically. A child added with `push_right` sits at the right end of its line. A child is as
// wide as its size hint, or the `width` it was added with; one wider than the row is narrowed to
// the row, not below its own minimum width.
class WrapRow final : public QLayout {
 public:
  WrapRow(QWidget* owner, int gap, int line_gap, QMargins padding = {});
  ~WrapRow() override;

  void add(QWidget* widget, bool push_right = false, int width = 0);

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  struct Entry {
    QLayoutItem* item;
    bool push_right;
    int width;
  };
  // Lays the children out in `area`; only moves them when `place` is set. Returns the height used.
  int arrange(const QRect& area, bool place) const;

  QList<Entry> entries_;
  int gap_;
  int line_gap_;
};

}  // namespace widgets
