#pragma once

#include <QWidget>

class QBoxLayout;

namespace widgets {

// A growing column (a title and its description, a path) and, at the row's right end, a side
// part (buttons, tabs). When the row would leave the column less than 280 px, the side part moves
// below the column, at its left edge, rather than squeeze the column to a word a line. The caller
// sets the row's padding on layout().
class BesideOrBelow final : public QWidget {
 public:
  BesideOrBelow(QWidget* column, QWidget* side, int gap, Qt::Alignment side_alignment);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QBoxLayout* row_;
  QWidget* side_;
  Qt::Alignment side_alignment_;
};

}  // namespace widgets
