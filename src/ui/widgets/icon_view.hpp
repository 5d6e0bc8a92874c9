#pragma once

#include <QWidget>

#include "ui/style/icon.hpp"
#include "ui/style/ink.hpp"

namespace widgets {

// An icon drawn as a fixed square, tinted with an ink of the palette in force.
class IconView : public QWidget {
  Q_OBJECT
 public:
  IconView(style::Icon icon, style::Ink ink, int px, QWidget* parent = nullptr);

  style::Icon icon() const { return icon_; }
  const style::Ink& ink() const { return ink_; }
  void set_icon(style::Icon icon);
  void set_ink(style::Ink ink);
  // Drawn turned clockwise by a quarter turn (a chevron that points down for an open list).
  void set_turned(bool turned);
  bool turned() const { return turned_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  style::Icon icon_;
  style::Ink ink_;
  int px_;
  bool turned_ = false;
};

}  // namespace widgets
