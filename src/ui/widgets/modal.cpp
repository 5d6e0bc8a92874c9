#include "ui/widgets/modal.hpp"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>

#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/icon_view.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/overlay.hpp"
#include "ui/widgets/rows.hpp"

namespace widgets {

using widgets::Box;
using widgets::BoxLook;
using widgets::Fill;

namespace {

constexpr int kDialogPadding = 22;

// What the body scrolls: as tall as its rows at the body's width. Its minimum height would count
// a list at the height it has at its own narrower preferred width, which leaves blank space.
class ModalBodyContent final : public QWidget {
 public:
  QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), 0}; }
};

// The dialog's body. When the window is too low for the whole dialog, the body scrolls between
// the header and the footer: squeezed instead, its rows would be cut, and scrolling the whole
// dialog would take its buttons out of view. The dialog, not the body's own size, sets its height.
class ModalBody final : public QScrollArea {
 public:
  ModalBody() {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto* inner = new ModalBodyContent;
    setWidget(inner);
    inner->installEventFilter(this);
  }

  // The height that shows all of the body at this width.
  int content_height(int width) const {
    const QWidget* inner = widget();
    return inner->hasHeightForWidth() ? inner->heightForWidth(width) : inner->sizeHint().height();
  }
  QSize minimumSizeHint() const override { return {widget()->minimumSizeHint().width(), 0}; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The content's new height reaches the dialog and the backdrop that places it.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
};

// As tall as its header, all of its body and its footer for any width, so the backdrop can size
// it; a lower window squeezes only the body.
class ModalDialog final : public Box {
 public:
  ModalDialog(BoxLook look, ModalBody* body) : Box(std::move(look)), body_(body) {}

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    // The layout counts the header and the footer; the body it ignores.
    const QMargins m = layout()->contentsMargins();
    return layout()->totalHeightForWidth(width) +
           body_->content_height(width - m.left() - m.right());
  }

 private:
  ModalBody* body_;
};

QWidget* header(style::Icon glyph, bool danger, const QString& title,
                const std::optional<QString>& subtitle) {
  auto* row = new QWidget;
  auto* layout = widgets::hbox(row, 12, {kDialogPadding, kDialogPadding, kDialogPadding, 16});
  BoxLook tile_look;
  tile_look.fill = Fill{danger ? style::Role::err_soft : style::Role::accent_soft};
  tile_look.radius = 11;
  auto* tile = new Box(tile_look);
  tile->setFixedSize(38, 38);
  widgets::hbox(tile)->addWidget(icon(glyph, danger ? style::Role::err : style::Role::accent, 20),
                                 0, Qt::AlignCenter);
  layout->addWidget(tile, 0, Qt::AlignTop);
  auto* column = new QWidget;
  auto* column_layout = widgets::vbox(column, 0, {0, 2, 0, 0});
  QLabel* heading = widgets::plain_label(title);
  style::set_face(heading, {16, 650});
  heading->setWordWrap(true);
  widgets::set_ink(heading, style::Role::text);
  column_layout->addWidget(heading);
  if (subtitle) {
    column_layout->addSpacing(3);
    QLabel* sub = widgets::plain_label(*subtitle);
    style::set_face(sub, {12.5});
    sub->setWordWrap(true);
    widgets::set_ink(sub, style::Role::text_muted);
    column_layout->addWidget(sub);
  }
  widgets::grows(column);
  layout->addWidget(column, 1, Qt::AlignTop);
  return row;
}

}  // namespace

ModalParts modal(const QString& id, style::Icon glyph, bool danger, const QString& title,
                 const std::optional<QString>& subtitle) {
  auto* overlay = new widgets::Overlay(id);
  BoxLook look;
  look.fill = Fill{style::Role::panel};
  look.border = style::Role::border_strong;
  look.radius = 16;
  auto* body = new ModalBody;
  auto* dialog = new ModalDialog(look, body);
  dialog->setMaximumWidth(440);
  // Inside the 1 px border; the body's scroll bar stands in the padding at its right.
  auto* column = widgets::vbox(dialog, 0, {1, 1, 1, 1});
  column->addWidget(header(glyph, danger, title, subtitle));
  column->addWidget(body, 1);
  auto* footer = new QWidget;
  column->addWidget(footer);
  return {overlay, dialog, widgets::vbox(body->widget(), 0, {kDialogPadding, 0, kDialogPadding, 0}),
          widgets::vbox(footer, 0, {kDialogPadding, 0, kDialogPadding, 20})};
}

void modal_footer(const ModalParts& parts, const std::vector<QWidget*>& buttons) {
  auto* row = new QWidget;
  auto* layout = widgets::hbox(row, 8, {0, 18, 0, 0});
  layout->addStretch(1);
  for (QWidget* button : buttons) layout->addWidget(button);
  parts.footer_layout->addWidget(row);
}

bool in_modal_body(const QWidget* widget) {
  for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
    if (dynamic_cast<const ModalBody*>(w)) return true;
  }
  return false;
}

}  // namespace widgets
