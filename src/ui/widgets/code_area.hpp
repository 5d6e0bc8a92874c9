#pragma once

#include "ui/widgets/box.hpp"

class QLabel;
class QScrollArea;

namespace widgets {

// A block of selectable monospaced text that is as tall as its content up to a maximum height and
// scrolls vertically beyond it.
class CodeArea : public Box {
  Q_OBJECT
 public:
  CodeArea(const QString& id, const QString& text, int max_height, QWidget* parent = nullptr);

  void set_text(const QString& text);
  QLabel* text_label() const { return label_; }
  QScrollArea* scroller() const { return scroller_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QScrollArea* scroller_;
  QLabel* label_;
  int max_height_;
};

}  // namespace widgets
