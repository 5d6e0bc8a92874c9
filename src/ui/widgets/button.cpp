/*
 * Shows a BtnEl as a widget and runs its handler on a click. The constructor and set_el both end
 * in sync(), which brings the name, focus, cursor, size policy and spinner in line with the
 * element. Mouse, keyboard and programmatic clicks meet in the clicked signal, which leads to
 * run_handler. Size hint, spinner position and painting share glyph_px and the same gap, so a
 * change to one must be made in the others.
 */
#include "ui/widgets/button.hpp"

#include <QKeyEvent>
#include <QPainter>

#include "ui/style/font.hpp"
#include "ui/widgets/accessibility.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/spinner.hpp"

namespace widgets {
namespace {

constexpr int kIconTextGap = 6;
constexpr int kBorderPx = 1;
// The drop shadow is drawn inside the widget, in a row kept free below the body.
constexpr int kShadowRow = 1;

}  // namespace

Button::Button(widgets::BtnEl el, QWidget* parent) : QAbstractButton(parent), el_(std::move(el)) {
  install_accessibility();
  setAttribute(Qt::WA_Hover);
  connect(this, &QAbstractButton::clicked, this, &Button::run_handler);
  sync();
}

void Button::set_el(widgets::BtnEl el) {
  el_ = std::move(el);
  sync();
}

void Button::sync() {
  setObjectName(el_.id());
  setText(el_.label());
  setAccessibleName(el_.label());
  style::set_face(this, label_face());
  const bool live = el_.is_live();
  setCursor(live ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
  setFocusPolicy(live ? Qt::TabFocus : Qt::NoFocus);
  // A new focus policy does not take away focus the button already has.
  if (!live && hasFocus()) clearFocus();
  // If the button stops being live while pressed, mouseReleaseEvent swallows the release, and the
  // button would stay down.
  if (!live) setDown(false);
  setSizePolicy(el_.is_full_width() ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                QSizePolicy::Fixed);

  const widgets::BtnMetrics m = widgets::btn_metrics(el_.is_small(), el_.is_full_width());
  if (el_.is_loading()) {
    const QString spin_id = el_.id() + QStringLiteral("-spin");
    const style::Ink ink = el_.kind() == widgets::BtnKind::Secondary ? style::Ink(style::Role::text)
                                                                     : style::Ink(style::kWhite);
    // A spinner with the same id and size is kept, so repeated renders don't replace it. Its ink
    // is still set below, since the kind may have changed.
    if (!spinner_ || spinner_->objectName() != spin_id || spinner_->width() != m.spinner_px()) {
      delete spinner_;
      spinner_ = new Spinner(spin_id, ink, m.spinner_px(), this);
    }
    spinner_->set_ink(ink);
    spinner_->set_opacity(0.5);
    spinner_->show();
  } else if (spinner_) {
    delete spinner_;
    spinner_ = nullptr;
  }
  updateGeometry();
  // A new spinner needs its place even when the button's size stays the same. The handler does not
  // read the event, so null is allowed here.
  resizeEvent(nullptr);
  update();
}

// The widget itself is never disabled in Qt's sense, so click() still emits clicked for a button
// that is not live. This test stops it.
void Button::run_handler() {
  if (!el_.is_live() || !el_.handler()) return;
  // The handler may replace this button; keep it alive for the call.
  const std::shared_ptr<widgets::BtnEl::Handler> handler = el_.handler();
  (*handler)();
}

style::Face Button::label_face() const {
  return {double(widgets::btn_metrics(el_.is_small(), el_.is_full_width()).text_px), 500};
}

// A loading button makes room for the spinner even when it has no icon. At 13 px text the spinner
// takes 14 and an icon 15.
int Button::glyph_px() const {
  const widgets::BtnMetrics m = widgets::btn_metrics(el_.is_small(), el_.is_full_width());
  if (el_.is_loading()) return m.spinner_px();
  return el_.icon() == style::Icon::none ? 0 : m.icon_px();
}

// A regular button with a label 50 wide, a font 16 high and an icon is 50 + 2 * 15 + 15 + 6 = 101
// wide and 16 + 2 * 8 + 1 = 33 high.
QSize Button::sizeHint() const {
  const widgets::BtnMetrics m = widgets::btn_metrics(el_.is_small(), el_.is_full_width());
  const QFontMetrics fm(font());
  const int glyph = glyph_px();
  int width = fm.horizontalAdvance(el_.label()) + 2 * (m.pad_h + kBorderPx);
  if (glyph > 0) width += glyph + (el_.label().isEmpty() ? 0 : kIconTextGap);
  const int height = std::max(fm.height(), glyph) + 2 * (m.pad_v + kBorderPx) + kShadowRow;
  return {width, height};
}

QRect Button::content_rect() const {
  const QFontMetrics fm(font());
  const int glyph = glyph_px();
  int width = fm.horizontalAdvance(el_.label());
  if (glyph > 0) width += glyph + (el_.label().isEmpty() ? 0 : kIconTextGap);
  const int height = std::max(fm.height(), glyph);
  QRect content(0, 0, width, height);
  // Centred in the body alone; with the shadow's row counted, the label could sit too low.
  content.moveCenter(rect().adjusted(0, 0, 0, -kShadowRow).center());
  return content;
}

void Button::resizeEvent(QResizeEvent*) {
  if (!spinner_) return;
  const QRect content = content_rect();
  spinner_->move(content.left(), content.top() + (content.height() - spinner_->height()) / 2);
}

void Button::paintEvent(QPaintEvent*) {
  const style::Pal& p = style::pal();
  const widgets::BtnColours c = widgets::btn_colours(el_.kind(), p);
  const widgets::BtnMetrics m = widgets::btn_metrics(el_.is_small(), el_.is_full_width());
  const bool live = el_.is_live();
  const bool hovered = live && underMouse();

  QPainter painter(this);
  // This dims just what is painted here. The spinner is a child widget and has its own opacity,
  // set in sync().
  painter.setOpacity(live ? 1.0 : 0.5);
  BoxLook look;
  look.fill = Fill{c.top, c.bottom};
  look.hover_fill = Fill{c.hover_top, c.hover_bottom};
  look.border = c.border;
  look.radius = m.radius;
  look.shadow = c.shadow;
  QRectF body = rect();
  // paint_look takes the shadow's row off by itself when there is a shadow. A flat kind loses it
  // here, so both have bodies of equal height.
  if (!c.shadow) body.adjust(0, 0, 0, -kShadowRow);
  paint_look(painter, body, look, hovered);

  const QRect content = content_rect();
  const QColor text = style::to_qcolor(c.text);
  int x = content.left();
  const int glyph = glyph_px();
  if (glyph > 0) {
    // While loading, the glyph's place stays empty for the spinner child, and the label still
    // moves right by its width.
    if (!el_.is_loading()) {
      const QPixmap icon = style::icon_pixmap(el_.icon(), text, glyph, devicePixelRatioF());
      painter.drawPixmap(x, content.top() + (content.height() - glyph) / 2, icon);
    }
    x += glyph + kIconTextGap;
  }
  painter.setPen(text);
  painter.setFont(font());
  painter.drawText(QRect(x, content.top(), content.right() - x + 1, content.height()),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, el_.label());
}

void Button::mousePressEvent(QMouseEvent* event) {
  // Accepted, so a press on a dead button does not go on to a clickable parent.
  if (!el_.is_live()) return event->accept();
  QAbstractButton::mousePressEvent(event);
}

void Button::mouseReleaseEvent(QMouseEvent* event) {
  if (!el_.is_live()) return event->accept();
  QAbstractButton::mouseReleaseEvent(event);
}

void Button::keyPressEvent(QKeyEvent* event) {
  // Ignored, unlike the mouse events, so the key can still reach a parent that handles it.
  if (!el_.is_live()) return event->ignore();
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    // The handler may replace this button, so nothing here touches it after the click.
    return click();
  }
  QAbstractButton::keyPressEvent(event);
}

void Button::keyReleaseEvent(QKeyEvent* event) {
  if (!el_.is_live()) return event->ignore();
  QAbstractButton::keyReleaseEvent(event);
}

}  // namespace widgets
