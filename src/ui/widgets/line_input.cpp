/*
 * Adapts QLineEdit: forwards textChanged as changed, turns Enter into committed and keeps the
 * optional icon centred.
 */
#include "ui/widgets/line_input.hpp"

#include <QKeyEvent>

#include "ui/widgets/icon_view.hpp"

namespace widgets {
namespace {

constexpr int kInputIconPx = 16;
constexpr int kIconLeft = 10;
constexpr int kIconGap = 8;

}  // namespace

LineInput::LineInput(const QString& id, const QString& placeholder,
                     std::optional<style::Icon> prefix, QWidget* parent)
    : QLineEdit(parent) {
  setObjectName(id);
  setPlaceholderText(placeholder);
  if (prefix) {
    prefix_ = new IconView(*prefix, style::Role::text_faint, kInputIconPx, this);
    // Moves the text in by the icon and its gap, 16 + 8 = 24 px.
    setTextMargins(kInputIconPx + kIconGap, 0, 0, 0);
  }
  connect(this, &QLineEdit::textChanged, this, &LineInput::changed);
}

void LineInput::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // The base class never sees Enter, so returnPressed and editingFinished are not emitted for
    // it.
    event->accept();
    emit committed();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void LineInput::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  // The position depends on the height: at 36 px the icon sits at y = (36 - 16) / 2 = 10.
  if (prefix_) prefix_->move(kIconLeft, (height() - kInputIconPx) / 2);
}

}  // namespace widgets
