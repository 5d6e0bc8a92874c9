#pragma once

// What a widget's text is and what it is drawn in, for tests that compare faces (header-only: only
// the UI test programs link Qt).

#include <QAbstractButton>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QTextEdit>
#include <QWidget>
#include <optional>
#include <ostream>

namespace test_support {

struct DrawnFace {
  QString family;
  int pixel_size = 0;
  int weight = 0;
  bool operator==(const DrawnFace&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const DrawnFace& face) {
  return os << face.family.toStdString() << " " << face.pixel_size << "px w" << face.weight;
}

inline DrawnFace drawn_face(const QWidget& widget) {
  const QFont font = widget.font();
  return {font.family(), font.pixelSize(), font.weight()};
}

// The text a widget shows, or nothing for a widget that shows none: labels, buttons, inputs and
// the cells of the tables, which are labels too.
inline std::optional<QString> shown_text(const QWidget& widget) {
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
  if (const auto* input = qobject_cast<const QLineEdit*>(&widget)) {
    return input->text() + input->placeholderText();
  }
  if (const auto* box = qobject_cast<const QPlainTextEdit*>(&widget)) {
    return box->toPlainText() + box->placeholderText();
  }
  if (const auto* box = qobject_cast<const QTextEdit*>(&widget)) return box->toPlainText();
  return std::nullopt;
}

}  // namespace test_support
