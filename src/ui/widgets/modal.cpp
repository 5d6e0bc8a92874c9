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

// The dialog's column, scrolling when the window is too low for all of it: squeezed instead, its
// rows would be cut. As tall as its content for any width, so the backdrop can size the dialog.
class ModalColumnScroll final : public QScrollArea {
 public:
  ModalColumnScroll() {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* inner = new QWidget;
    setWidget(inner);
    inner->installEventFilter(this);
  }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    const QWidget* inner = widget();
    return inner->hasHeightForWidth() ? inner->heightForWidth(width) : inner->sizeHint().height();
  }
  QSize sizeHint() const override {
    const int width = widget()->sizeHint().width();
    return {width, heightForWidth(width)};
  }
  QSize minimumSizeHint() const override { return {widget()->minimumSizeHint().width(), 0}; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The content's new height reaches the dialog and the backdrop that places it.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
};

QWidget* header(style::Icon glyph, bool danger, const QString& title,
                const std::optional<QString>& subtitle) {
  auto* row = new QWidget;
  auto* layout = widgets::hbox(row, 12, {0, 0, 0, 16});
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
  heading->setFont(style::font_px(16, 650));
  heading->setWordWrap(true);
  widgets::set_ink(heading, style::Role::text);
  column_layout->addWidget(heading);
  if (subtitle) {
    column_layout->addSpacing(3);
    QLabel* sub = widgets::plain_label(*subtitle);
    sub->setFont(style::font_px(12.5));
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
  auto* dialog = new Box(look);
  dialog->setMaximumWidth(440);
  auto* scroll = new ModalColumnScroll;
  widgets::vbox(dialog)->addWidget(scroll);
  auto* layout = widgets::vbox(scroll->widget(), 0, {23, 23, 23, 21});
  layout->addWidget(header(glyph, danger, title, subtitle));
  return {overlay, dialog, layout};
}

QWidget* modal_footer(const std::vector<QWidget*>& buttons) {
  auto* row = new QWidget;
  auto* layout = widgets::hbox(row, 8, {0, 18, 0, 0});
  layout->addStretch(1);
  for (QWidget* button : buttons) layout->addWidget(button);
  return row;
}

}  // namespace widgets
