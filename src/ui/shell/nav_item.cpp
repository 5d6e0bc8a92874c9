/*
 * Draws one sidebar row and reports clicks on it. The constructor fixes label, icon, collapsed
 * form and current state; only the badge changes later, through set_badge, which keeps either a
 * pill in the layout or a dot floating over the icon. The background and marker are painted by
 * hand beneath the child widgets, and a click is a left press followed by a left release inside
 * the row.
 */
#include "ui/shell/nav_item.hpp"

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/style/font.hpp"
#include "ui/style/pal.hpp"
#include "ui/style/theme.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/rows.hpp"

namespace halvane::ui::shell {
namespace {

using style::Role;

QLabel* count_pill(std::uint64_t count) {
  QLabel* pill = widgets::plain_label(QString::number(count));
  pill->setObjectName(QStringLiteral("nav-badge"));
  style::set_face(pill, {11.5, 600});
  pill->setAlignment(Qt::AlignCenter);
  // Minimum width and height of 20 with a radius of 10 make a short count a circle; longer counts
  // widen it into a pill.
  pill->setMinimumWidth(20);
  pill->setFixedHeight(20);
  pill->setContentsMargins(6, 0, 6, 0);
  const style::Pal& p = style::pal();
  pill->setStyleSheet(
      QStringLiteral("color: white; border-radius: 10px; background: "
                     "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);")
          .arg(style::css(style::mix(p[Role::info], style::kWhite, 0.15f)),
               style::css(p[Role::info])));
  return pill;
}

widgets::Box* badge_dot() {
  widgets::BoxLook look;
  look.fill = widgets::Fill{Role::info};
  look.border = Role::surface;
  look.radius = widgets::kRound;
  auto* dot = new widgets::Box(look);
  dot->setObjectName(QStringLiteral("nav-badge"));
  dot->setFixedSize(12, 12);
  return dot;
}

}  // namespace

NavItem::NavItem(const QString& label, style::Icon icon, std::optional<std::uint64_t> badge,
                 bool collapsed, bool current, QWidget* parent)
    : QWidget(parent), label_(label), collapsed_(collapsed), current_(current) {
  setObjectName(QStringLiteral("nav-") + label);
  setAccessibleName(label);
  setCursor(Qt::PointingHandCursor);
  // Makes Qt repaint when the pointer enters or leaves, which the underMouse() test in paintEvent
  // depends on.
  setAttribute(Qt::WA_Hover);
  setFixedHeight(36);
  const Role ink = current ? Role::text : Role::text_muted;
  // The content starts 20 px from the widget's edge, which is 10 px inside the painted row.
  auto* row = widgets::hbox(this, 10, {kInset + 10, 0, kInset + 10, 0});
  auto* glyph = widgets::icon(icon, current ? Role::accent : Role::text_muted, 18);
  if (collapsed) {
    row->setContentsMargins(kInset, 0, kInset, 0);
    row->addStretch(1);
    row->addWidget(glyph);
    row->addStretch(1);
    set_badge(badge);
    return;
  }
  row->addWidget(glyph);
  QLabel* text = widgets::inked_label(label, {14, current ? 500 : 400}, ink);
  text->setWordWrap(false);
  widgets::grows(text);
  row->addWidget(text, 1);
  // Comes after the label is in the layout, because set_badge appends the pill and it has to end
  // up on the right.
  set_badge(badge);
}

void NavItem::set_badge(std::optional<std::uint64_t> badge) {
  if (collapsed_) {
    widgets::set_plain_tooltip(this,
                               badge ? QStringLiteral("%1 · %2").arg(label_).arg(*badge) : label_);
    // The dot shows no number, so a changed count only alters the tooltip and an existing dot
    // stays.
    if (badge && !dot_) {
      dot_ = badge_dot();
      dot_->setParent(this);
      place_dot();
      dot_->show();
    } else if (!badge) {
      // The pointer is cleared along with the delete, so a later badge builds a new dot and
      // place_dot skips the missing one.
      delete std::exchange(dot_, nullptr);
    }
    return;
  }
  if (badge && pill_) {
    pill_->setText(QString::number(*badge));
  } else if (badge) {
    pill_ = count_pill(*badge);
    layout()->addWidget(pill_);
  } else {
    delete std::exchange(pill_, nullptr);
  }
}

void NavItem::place_dot() {
  // 3 px above and 4 px right of the icon's top right corner, with its 2 px border around it.
  if (dot_) dot_->move(width() / 2 + 9 + 4 - 8 - 2, height() / 2 - 9 - 3 - 2);
}

QRectF NavItem::row_rect() const {
  // A 1 px pen is centred on the outline, so the half pixel puts the line on whole pixels instead
  // of blurring it over two.
  return QRectF(rect()).adjusted(kInset + 0.5, 0.5, -kInset - 0.5, -0.5);
}

void NavItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const style::Pal& p = style::pal();
  const QRectF row = row_rect();
  if (current_) {
    QLinearGradient fill(row.topLeft(), row.topRight());
    fill.setColorAt(0, style::to_qcolor(p[Role::accent_soft]));
    fill.setColorAt(1, style::to_qcolor(style::fade(p[Role::accent_soft], 0.4f)));
    painter.setBrush(fill);
    painter.setPen(QPen(style::to_qcolor(style::fade(p[Role::accent], 0.16f)), 1));
    painter.drawRoundedRect(row, 9, 9);
    // The row starts at x 10.5, so the marker runs from -0.5 to 2.5 at the sidebar's left edge;
    // with a 36 px item it is 19 px high.
    QRectF marker(row.left() - 11, row.top() + 8, 3, row.height() - 16);
    QLinearGradient bar(marker.topLeft(), marker.bottomLeft());
    bar.setColorAt(0, style::to_qcolor(p[Role::accent]));
    bar.setColorAt(1, style::to_qcolor(p[Role::accent_alt]));
    QPainterPath path;
    // The shape reaches 3 px further left than the marker and the clip cuts that part off, so only
    // the right-hand corners look rounded.
    path.addRoundedRect(marker.adjusted(-3, 0, 0, 0), 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bar);
    painter.setClipRect(marker);
    painter.drawPath(path);
  } else if (underMouse()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(style::to_qcolor(p[Role::hover]));
    painter.drawRoundedRect(row, 9, 9);
  }
}

void NavItem::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place_dot();
}

void NavItem::mousePressEvent(QMouseEvent* event) {
  // A press of another button clears the flag, which cancels a click already begun with the left
  // one.
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void NavItem::mouseReleaseEvent(QMouseEvent* event) {
  // The flag is taken and reset first, so a release outside the row or of another button also ends
  // the pending click.
  const bool click = std::exchange(pressed_, false) && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
  event->accept();
  if (click) emit clicked();
}

}  // namespace halvane::ui::shell
