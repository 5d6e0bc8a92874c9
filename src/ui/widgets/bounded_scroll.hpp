#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace widgets {

// A column of the caller's widgets that is as tall as its content up to a maximum height and
// scrolls vertically beyond it. In a dialog's body, which scrolls as a whole, it is as tall as
// its content and never scrolls: a second scroll bar beside the body's would only hide rows. The
// caller adds to `column()`.
class BoundedScroll : public QScrollArea {
  Q_OBJECT
 public:
  BoundedScroll(const QString& id, int max_height, int gap, QWidget* parent = nullptr);

  QVBoxLayout* column() const { return column_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int max_height() const;

  QVBoxLayout* column_;
  int max_height_;
};

}  // namespace widgets
