#pragma once

#include "ui/widgets/box.hpp"

namespace widgets {

// A painted box that acts as one control of the frame: pointer cursor, hover look, and a click
// (a press and release inside it with the left button). `entered` reports the pointer coming in.
class ClickBox final : public widgets::Box {
  Q_OBJECT
 public:
  explicit ClickBox(widgets::BoxLook look = {}, QWidget* parent = nullptr);

 signals:
  void clicked();
  void entered();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

}  // namespace widgets
