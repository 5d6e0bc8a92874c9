#pragma once

#include <QLineEdit>
#include <QString>

namespace widgets {

class IconButton;

// The kit's single-line input, 36 px high, its text plain. Callers listen to textChanged (every
// edit) and returnPressed (Enter, whatever the modifiers); focus changes report nothing.
QLineEdit* text_input(const QString& id, const QString& placeholder = {});
// A text input with the search icon in front of the text.
QLineEdit* search_input(const QString& id, const QString& placeholder);

// An input for a secret: its text is drawn as dots and cannot be copied out, until the eye at its
// right end (`<id>-eye`) shows it; a second click hides it again.
class MaskedInput : public QLineEdit {
  Q_OBJECT
 public:
  explicit MaskedInput(const QString& id, const QString& placeholder = {},
                       QWidget* parent = nullptr);

  bool revealed() const { return echoMode() == QLineEdit::Normal; }
  void toggle_reveal();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place_eye();

  IconButton* eye_ = nullptr;
};

MaskedInput* masked_input(const QString& id, const QString& placeholder = {});

}  // namespace widgets
