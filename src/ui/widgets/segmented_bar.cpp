/*
 * Draws a strip of choices of which at most one is selected, and reports clicks on them. The bar
 * turns each item into a button; a click passes from the button through the shared callback to the
 * caller with the choice's position. The bar does not move the selection on a click, so the caller
 * has to answer with set_selected. A button measures itself in sizeHint and draws itself in
 * paintEvent from the same gaps, paddings and fonts, so a change to one of the two needs the same
 * change in the other.
 */
#include "ui/widgets/segmented_bar.hpp"

#include <QPainter>

#include "ui/style/font.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/wrap_row.hpp"

namespace widgets {
namespace {

using style::Role;

constexpr int kGap = 6;
constexpr int kIconPx = 15;
constexpr int kCountHeight = 16;
constexpr style::Face kCountFace{11};

// The radii go with the padding and the button's own corners: 12 less 4 gives the normal button's
// 8, and 10 less 3 gives the compact one's 7.
BoxLook strip_look(bool normal) {
  BoxLook look;
  look.fill = Fill{Role::raised};
  look.border = Role::border;
  look.radius = normal ? 12 : 10;
  return look;
}

}  // namespace

SegmentButton::SegmentButton(const QString& id, SegmentLook look, bool compact, QWidget* parent)
    : Mark(parent), look_(std::move(look)), compact_(compact) {
  setObjectName(id);
  setText(look_.label);
  setAccessibleName(look_.label);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  style::set_face(this, {13});
}

void SegmentButton::set_selected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  // The heavier weight can widen the label, so the layout must be told through updateGeometry() to
  // ask for the size again. Compact buttons stay at 400.
  style::set_face(this, {13, selected && !compact_ ? 500 : 400});
  updateGeometry();
  update();
}

// The chip is the text plus 10 px, but at least 18: a 7 px digit gives 18, a 20 px number gives
// 30. Without a count it is 0.
int SegmentButton::count_width() const {
  if (!look_.count) return 0;
  const QFontMetrics fm(style::font_of(kCountFace));
  return std::max(18, fm.horizontalAdvance(*look_.count) + 10);
}

QSize SegmentButton::sizeHint() const {
  const int pad_v = compact_ ? 5 : 6, pad_h = compact_ ? 12 : 14;
  const QFontMetrics fm(font());
  int width = fm.horizontalAdvance(look_.label);
  int height = fm.height();
  if (look_.icon != style::Icon::none) {
    width += kIconPx + kGap;
    height = std::max(height, kIconPx);
  }
  if (look_.count) {
    width += kGap + count_width();
    height = std::max(height, kCountHeight);
  }
  // The 1 beside each padding is room for the border. A normal button adds 2 * (14 + 1) = 30 to
  // the width, and paintEvent insets its content by the matching 15, or 13 when compact.
  return {width + 2 * (pad_h + 1), height + 2 * (pad_v + 1)};
}

void SegmentButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (selected_) {
    BoxLook look;
    look.fill = Fill{Role::panel};
    look.border = Role::border;
    look.radius = compact_ ? 7 : 8;
    look.shadow = true;
    paint_look(painter, rect(), look, false);
  }
  const QRect inner = rect().adjusted(compact_ ? 13 : 15, 0, compact_ ? -13 : -15, -1);
  int x = inner.left();
  const int mid = inner.center().y();
  if (look_.icon != style::Icon::none) {
    const QColor tint = style::role_colour(selected_ ? Role::accent : Role::text_muted);
    painter.drawPixmap(x, mid - kIconPx / 2,
                       style::icon_pixmap(look_.icon, tint, kIconPx, devicePixelRatioF()));
    x += kIconPx + kGap;
  }
  const bool bright = selected_ || underMouse();
  painter.setPen(style::role_colour(bright ? Role::text : Role::text_muted));
  painter.setFont(font());
  const int label_width = QFontMetrics(font()).horizontalAdvance(look_.label);
  painter.drawText(QRect(x, inner.top(), label_width + 1, inner.height()),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, look_.label);
  if (!look_.count) return;
  x += label_width + kGap;
  // The middle of pixel row mid lies at mid + 0.5, so the half pixel centres the chip on that row:
  // with mid = 15 it runs from 7.5 to 23.5.
  const QRectF chip(x, mid - kCountHeight / 2.0 + 0.5, count_width(), kCountHeight);
  painter.setPen(Qt::NoPen);
  painter.setBrush(style::role_colour(selected_ ? Role::accent_soft : Role::border));
  painter.drawRoundedRect(chip, kCountHeight / 2.0, kCountHeight / 2.0);
  painter.setPen(style::role_colour(selected_ ? Role::accent : Role::text_muted));
  painter.setFont(style::font_of(kCountFace));
  painter.drawText(chip, Qt::AlignCenter, *look_.count);
}

// on_select must hold a function, since a click calls it unchecked and an empty std::function
// throws. The look of each item is moved into its button.
SegmentedBar::SegmentedBar(const QString& prefix, std::vector<SegmentLook> items, bool normal,
                           std::function<void(std::size_t)> on_select, QWidget* parent)
    : Box(strip_look(normal), parent),
      on_select_(std::make_shared<std::function<void(std::size_t)>>(std::move(on_select))) {
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  const int pad = (normal ? 4 : 3) + 1;
  // One strip while the width allows; a narrow window moves the last choices to a second line.
  auto* layout = new WrapRow(this, 2, 2, {pad, pad, pad, pad});
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto* button =
        new SegmentButton(QStringLiteral("%1-%2").arg(prefix).arg(i), std::move(items[i]), !normal);
    connect(button, &Mark::activated, this, [this, i] {
      // This local copy of the shared pointer keeps the function alive until it returns, even if
      // the handler destroys the bar and on_select_ with it.
      const auto on_select = on_select_;
      (*on_select)(i);
    });
    layout->add(button);
    buttons_.push_back(button);
  }
}

void SegmentedBar::set_selected(std::optional<std::size_t> index) {
  // An empty optional equals no position, so it clears the whole strip, as does a position past
  // the end. Buttons whose state stays the same return early and are not repainted.
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->set_selected(index == i);
}

}  // namespace widgets
