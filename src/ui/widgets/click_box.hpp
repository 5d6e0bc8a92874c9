#pragma once

#include "ui/widgets/box.hpp"

namespace widgets {

// A painted box that acts as one control of the frame: pointer cursor, hover look, and a click
// (a press and release inside it with the left button). `pointer_moved` reports the pointer
// moving over it; a box shown under a pointer at rest does not report it.
class ClickBox final : public widgets::Box {
  Q_OBJECT
 public:
  explicit ClickBox(widgets::BoxLook look = {}, QWidget* parent = nullptr);

  // Makes the box a button for assistive technology and the keyboard: the button role, Tab
  // focus, and Space or Enter clicks.
  void act_as_button();
  bool is_button() const { return button_; }

 signals:
  void clicked();
  void pointer_moved();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
  bool button_ = false;
};

}  // namespace widgets
