/*
 * Paints a tinted icon pixmap. The setters only store a value and request a repaint, and the
 * colour is resolved while painting, so a palette change needs no more than a repaint.
 */
#include "ui/widgets/icon_view.hpp"

#include <QPainter>

namespace widgets {

IconView::IconView(style::Icon icon, style::Ink ink, int px, QWidget* parent)
    : QWidget(parent), icon_(icon), ink_(std::move(ink)), px_(px) {
  setFixedSize(px, px);
  // Mouse events go to the widget beneath, not to the icon.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconView::set_icon(style::Icon icon) {
  if (icon_ == icon) return;
  icon_ = icon;
  update();
}

void IconView::set_ink(style::Ink ink) {
  if (ink_ == ink) return;
  ink_ = std::move(ink);
  update();
}

void IconView::set_turned(bool turned) {
  if (turned_ == turned) return;
  turned_ = turned;
  update();
}

void IconView::paintEvent(QPaintEvent*) {
  const QColor colour = style::to_qcolor(ink_.resolve(style::pal()));
  const QPixmap pixmap = style::icon_pixmap(icon_, colour, px_, devicePixelRatioF());
  if (pixmap.isNull()) return;
  QPainter painter(this);
  if (turned_) {
    // Turns about the centre: at 16 px the top left corner (0, 0) lands at (16, 0).
    painter.translate(px_ / 2.0, px_ / 2.0);
    painter.rotate(90);
    painter.translate(-px_ / 2.0, -px_ / 2.0);
  }
  painter.drawPixmap(0, 0, pixmap);
}

}  // namespace widgets
