#pragma once

#include <QAbstractButton>

#include "ui/style/font.hpp"
#include "ui/widgets/btn.hpp"

namespace widgets {

class Spinner;

// The widget of a BtnEl. A disabled or loading button keeps the not-allowed cursor and ignores
// clicks, keys and programmatic clicks alike; only a live button runs its handler.
class Button : public QAbstractButton {
  Q_OBJECT
 public:
  explicit Button(widgets::BtnEl el, QWidget* parent = nullptr);

  // Brings the button in line with a new description (a view's next render) in place.
  void set_el(widgets::BtnEl el);
  const widgets::BtnEl& el() const { return el_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void sync();
  void run_handler();
  style::Face label_face() const;
  int glyph_px() const;
  QRect content_rect() const;

  widgets::BtnEl el_;
  Spinner* spinner_ = nullptr;
};

}  // namespace widgets
