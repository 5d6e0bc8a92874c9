/*
 * Builds labels that show their text literally, and ties text colour to the style sheet through a
 * dynamic property. The builders stack: selectable_label and inked_label both start from
 * plain_label, which fixes the format and returns a label that caches its heights. The ink can be
 * changed later; a repolish makes it take effect.
 */
#include "ui/widgets/label.hpp"

#include <QStyle>
#include <QTextDocument>
#include <array>

#include "ui/style/font.hpp"

namespace widgets {
namespace {

// Layouts ask a wrapped label its height at several widths on every pass, and QLabel lays its
// text out anew each time; a few remembered answers make a quiet window cheap to lay out.
class PlainLabel final : public QLabel {
 public:
  using QLabel::QLabel;

  int heightForWidth(int width) const override {
    // The answers hold for one set of text, font, margins, wrap and indent; a change in any of
    // them drops them all before the lookup.
    if (!measured_as_now()) forget();
    for (const Answer& answer : answers_) {
      if (answer.width == width) return answer.height;
    }
    const int height = QLabel::heightForWidth(width);
    answers_[next_] = {width, height};
    // Slots are reused in turn: a fifth new width overwrites the first.
    next_ = (next_ + 1) % answers_.size();
    return height;
  }

 private:
  struct Answer {
    // -1 marks an empty slot, which no width from 0 up can match.
    int width = -1;
    int height = 0;
  };

  bool measured_as_now() const {
    return measured_text_ == text() && measured_font_ == font() &&
           measured_margins_ == contentsMargins() && measured_wrap_ == wordWrap() &&
           measured_indent_ == indent() && measured_margin_ == margin();
  }

  void forget() const {
    answers_.fill({});
    next_ = 0;
    measured_text_ = text();
    measured_font_ = font();
    measured_margins_ = contentsMargins();
    measured_wrap_ = wordWrap();
    measured_indent_ = indent();
    measured_margin_ = margin();
  }

  mutable std::array<Answer, 4> answers_{};
  mutable std::size_t next_ = 0;
  mutable QString measured_text_;
  mutable QFont measured_font_;
  mutable QMargins measured_margins_;
  mutable bool measured_wrap_ = false;
  mutable int measured_indent_ = -1;
  mutable int measured_margin_ = 0;
};

}  // namespace

QLabel* plain_label(const QString& text, QWidget* parent) {
  auto* label = new PlainLabel(parent);
  // Set before the text, so that the text is never examined for markup.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

QLabel* selectable_label(const QString& text, const QString& id, QWidget* parent) {
  QLabel* label = plain_label(text, parent);
  label->setObjectName(id);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  label->setCursor(Qt::IBeamCursor);
  return label;
}

void set_ink(QWidget* widget, style::Role role) {
  const QByteArray name(style::role_name(role).data(), qsizetype(style::role_name(role).size()));
  if (widget->property("ink").toByteArray() == name) return;
  widget->setProperty("ink", name);
  // Qt does not apply property selectors again by itself when a property changes. A widget not yet
  // polished picks the value up at its first polish.
  if (widget->testAttribute(Qt::WA_WState_Polished)) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
  }
}

QLabel* inked_label(const QString& text, const style::Face& face, style::Role ink) {
  QLabel* label = plain_label(text);
  style::set_face(label, face);
  set_ink(label, ink);
  return label;
}

void set_plain_tooltip(QWidget* widget, const QString& text) {
  // Empty text must stay empty to mean no tooltip, because the conversion wraps even that in a
  // paragraph.
  widget->setToolTip(text.isEmpty() ? QString{} : Qt::convertFromPlainText(text));
}

}  // namespace widgets
