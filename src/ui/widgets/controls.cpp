/*
 * Paints a switch, a check mark, a radio mark and an icon button at fixed sizes. Setters store the
 * state, and paintEvent turns it into a BoxLook for paint_look and draws the knob, tick, dot or
 * icon on top. Switch and CheckMark keep their state in the button's checked flag, RadioMark in
 * its own field. Colours are looked up at paint time, so a palette change shows at the next
 * repaint.
 */
#include "ui/widgets/controls.hpp"

#include <QPainter>

#include "ui/widgets/box.hpp"
#include "ui/widgets/label.hpp"

namespace widgets {
namespace {

using style::Role;

void paint_knob(QPainter& painter, const QRectF& knob) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 26));
  // The shadow is half a pixel larger all round and 1 px lower: for a knob from 3 to 19 down the
  // switch it runs from 3.5 to 20.5.
  painter.drawEllipse(knob.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
  painter.setBrush(Qt::white);
  painter.drawEllipse(knob);
}

}  // namespace

Switch::Switch(const QString& id, bool on, bool disabled, QWidget* parent) : Mark(parent) {
  setObjectName(id);
  // Must come before set_state, as setChecked does nothing on a button that is not checkable.
  setCheckable(true);
  setFixedSize(38, 22);
  set_state(on, disabled);
}

void Switch::set_state(bool on, bool disabled) {
  setChecked(on);
  set_inert(disabled);
  setCursor(disabled ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
  update();
}

void Switch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(inert() ? 0.45 : 1.0);
  BoxLook track;
  track.radius = kRound;
  const style::Pal& p = style::pal();
  if (isChecked()) {
    // The checked track is a gradient that ends in the plain accent; the unchecked one is flat.
    track.fill = Fill{style::mix(p[Role::accent], style::kWhite, 0.15f), Role::accent};
  } else {
    track.fill = Fill{Role::border_strong};
  }
  paint_look(painter, rect(), track, false);
  // The gaps are equal in both states: off, the knob starts 3 px from the left; on, it ends at 19
  // + 16 = 35 of 38. Above and below, (22 - 16) / 2 = 3.
  paint_knob(painter, QRectF(isChecked() ? 19 : 3, 3, 16, 16));
}

CheckMark::CheckMark(bool checked, bool disabled, QWidget* parent) : Mark(parent) {
  setCheckable(true);
  setFixedSize(16, 16);
  set_state(checked, disabled);
}

void CheckMark::set_state(bool checked, bool disabled) {
  setChecked(checked);
  set_inert(disabled);
  update();
}

void CheckMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(inert() ? 0.5 : 1.0);
  BoxLook look;
  look.radius = 4;
  look.border = isChecked() ? Role::accent : Role::border_strong;
  look.fill = Fill{isChecked() ? Role::accent : Role::panel};
  paint_look(painter, rect(), look, false);
  if (isChecked()) {
    // The 12 px tick is centred in the 16 px square, (16 - 12) / 2 = 2.
    painter.drawPixmap(2, 2,
                       style::icon_pixmap(style::Icon::check, Qt::white, 12, devicePixelRatioF()));
  }
}

RadioMark::RadioMark(bool selected, QWidget* parent) : Mark(parent), selected_(selected) {
  setFixedSize(16, 16);
}

// Changes this mark alone; the caller must deselect the others of its group.
void RadioMark::set_selected(bool selected) {
  selected_ = selected;
  update();
}

void RadioMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  BoxLook look;
  look.radius = kRound;
  look.border = selected_ ? Role::accent : Role::border_strong;
  look.fill = Fill{Role::panel};
  paint_look(painter, rect(), look, false);
  if (selected_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(style::role_colour(Role::accent));
    painter.drawEllipse(QRectF(4, 4, 8, 8));
  }
}

IconButton::IconButton(const QString& id, style::Icon icon, const QString& tooltip, int side,
                       QWidget* parent)
    : Mark(parent), icon_(icon), side_(side) {
  setObjectName(id);
  setFixedSize(side, side);
  setCursor(Qt::PointingHandCursor);
  // The button draws no text, so the tooltip is also the name that assistive technology reads.
  setAccessibleName(tooltip);
  set_plain_tooltip(this, tooltip);
}

void IconButton::set_inactive(bool inactive) {
  set_inert(inactive);
  setCursor(inactive ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void IconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(opacity());
  // The hover plate is painted only while the button can act, so an inactive one gives no sign of
  // being clickable.
  if (!inert() && underMouse()) {
    BoxLook look;
    look.radius = 8;
    look.fill = Fill{Role::hover};
    paint_look(painter, rect(), look, false);
  }
  const int px = 18;
  painter.drawPixmap(
      (width() - px) / 2, (height() - px) / 2,
      style::icon_pixmap(icon_, style::role_colour(Role::text_muted), px, devicePixelRatioF()));
}

}  // namespace widgets
