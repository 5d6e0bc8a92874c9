#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace widgets {

// A column of the caller's widgets that is as tall as its content up to a maximum height and
// scrolls vertically beyond it. The caller adds to `column()`.
class BoundedScroll : public QScrollArea {
  Q_OBJECT
 public:
  BoundedScroll(const QString& id, int max_height, int gap, QWidget* parent = nullptr);

  QVBoxLayout* column() const { return column_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  QVBoxLayout* column_;
  int max_height_;
};

}  // namespace widgets
