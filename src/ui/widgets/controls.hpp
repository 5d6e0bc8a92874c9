#pragma once

#include "ui/style/icon.hpp"
#include "ui/widgets/mark.hpp"

namespace widgets {

// The on/off switch: 38 × 22. For assistive technology it is a check box whose checked state is
// the on flag.
class Switch : public Mark {
  Q_OBJECT
 public:
  Switch(const QString& id, bool on, bool disabled, QWidget* parent = nullptr);
  void set_state(bool on, bool disabled);
  bool on() const { return isChecked(); }
  QSize sizeHint() const override { return {38, 22}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class CheckMark : public Mark {
  Q_OBJECT
 public:
  CheckMark(bool checked, bool disabled, QWidget* parent = nullptr);
  void set_state(bool checked, bool disabled);
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class RadioMark : public Mark {
  Q_OBJECT
 public:
  explicit RadioMark(bool selected, QWidget* parent = nullptr);
  void set_selected(bool selected);
  bool selected() const { return selected_; }
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool selected_;
};

// A square icon button with a tooltip. An inactive one is dimmed (to 0.4 unless told otherwise)
// and does nothing.
class IconButton : public Mark {
  Q_OBJECT
 public:
  IconButton(const QString& id, style::Icon icon, const QString& tooltip, int side = 32,
             QWidget* parent = nullptr);
  void set_inactive(bool inactive);
  void set_inactive_opacity(double opacity) { inactive_opacity_ = opacity; }
  // The opacity it is painted at.
  double opacity() const { return inert() ? inactive_opacity_ : 1.0; }
  style::Icon icon_value() const { return icon_; }
  QSize sizeHint() const override { return {side_, side_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  style::Icon icon_;
  int side_;
  double inactive_opacity_ = 0.4;
};

}  // namespace widgets
