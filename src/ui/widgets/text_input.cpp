/*
 * Builds the single-line inputs, which share their id, placeholder, height and face through shape.
 * MaskedInput also keeps an eye button over its right end: place_eye builds a new one for each
 * change of echo mode, and resizeEvent moves it. The constructor has to create the first eye,
 * because resizeEvent uses it unchecked.
 */
#include "ui/widgets/text_input.hpp"

#include <QIcon>
#include <QResizeEvent>

#include "ui/style/font.hpp"
#include "ui/style/icon.hpp"
#include "ui/style/pal.hpp"
#include "ui/widgets/controls.hpp"

namespace widgets {
namespace {

constexpr int kInputHeight = 36;
constexpr int kEyeSide = 26;

void shape(QLineEdit* input, const QString& id, const QString& placeholder) {
  input->setObjectName(id);
  input->setPlaceholderText(placeholder);
  input->setFixedHeight(kInputHeight);
  style::set_face(input, {});
}

}  // namespace

QLineEdit* text_input(const QString& id, const QString& placeholder) {
  auto* input = new QLineEdit;
  shape(input, id, placeholder);
  return input;
}

QLineEdit* search_input(const QString& id, const QString& placeholder) {
  QLineEdit* input = text_input(id, placeholder);
  // The colour is read once, so the icon keeps that of the palette in force at this call.
  const QColor ink = style::to_qcolor(style::pal()[style::Role::text_faint]);
  input->addAction(QIcon(style::icon_pixmap(style::Icon::search, ink, 15, 2)),
                   QLineEdit::LeadingPosition);
  return input;
}

MaskedInput::MaskedInput(const QString& id, const QString& placeholder, QWidget* parent)
    : QLineEdit(parent) {
  shape(this, id, placeholder);
  setEchoMode(QLineEdit::Password);
  setTextMargins(0, 0, kEyeSide, 0);
  place_eye();
}

void MaskedInput::toggle_reveal() {
  // The mode has to change first, since place_eye picks icon and tooltip from revealed().
  setEchoMode(revealed() ? QLineEdit::Password : QLineEdit::Normal);
  place_eye();
}

void MaskedInput::place_eye() {
  // The old eye may be the one whose click is running.
  if (eye_) {
    // The old eye lives on until the event loop deletes it; without its name, a lookup of the id
    // finds only the new one.
    eye_->setObjectName(QString());
    eye_->hide();
    eye_->deleteLater();
  }
  const bool shown = revealed();
  eye_ = new IconButton(objectName() + "-eye", shown ? style::Icon::eye_off : style::Icon::eye,
                        shown ? QStringLiteral("隐藏密码") : QStringLiteral("显示密码"), kEyeSide,
                        this);
  // A click on the eye leaves the keyboard focus in the input.
  eye_->setFocusPolicy(Qt::NoFocus);
  connect(eye_, &Mark::activated, this, &MaskedInput::toggle_reveal);
  // In an input 300 px wide and 36 high, the eye lands at x = 269, y = 5.
  eye_->move(width() - kEyeSide - 5, (height() - kEyeSide) / 2);
  // A child added to a parent that is already visible stays hidden until it is shown.
  eye_->show();
}

void MaskedInput::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  eye_->move(width() - kEyeSide - 5, (height() - kEyeSide) / 2);
}

MaskedInput* masked_input(const QString& id, const QString& placeholder) {
  return new MaskedInput(id, placeholder);
}

}  // namespace widgets
