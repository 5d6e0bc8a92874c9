/*
 * Builds the labels and code views that show text. The selectable builders all go through
 * selectable_at for the label and its id, then add their own face, wrapping and colour.
 */
#include "ui/widgets/text.hpp"

#include "ui/style/font.hpp"
#include "ui/widgets/code_area.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/link.hpp"
#include "ui/widgets/selectable_id.hpp"

namespace widgets {
namespace {

// The location has to be handed down from the public builder. Taken here, it would be the same for
// every label, and equal texts in different places would share one id.
QLabel* selectable_at(const QString& text, const std::source_location& at) {
  return widgets::selectable_label(text, selectable_id(text, at));
}

}  // namespace

// Unlike mono_selectable, this takes no call site and derives no id.
QLabel* mono_text(const QString& text, double px) {
  QLabel* label = widgets::plain_label(text);
  style::set_face(label, style::mono_face(px));
  return label;
}

QLabel* selectable(const QString& text, std::source_location at) { return selectable_at(text, at); }

QLabel* mono_selectable(const QString& text, double px, std::source_location at) {
  QLabel* label = selectable_at(text, at);
  style::set_face(label, style::mono_face(px));
  return label;
}

QLabel* hint(const QString& text, std::source_location at) {
  QLabel* label = selectable_at(text, at);
  style::set_face(label, {12});
  label->setWordWrap(true);
  widgets::set_ink(label, style::Role::text_muted);
  return label;
}

QLabel* muted_text(const QString& text, std::source_location at) {
  QLabel* label = selectable_at(text, at);
  style::set_face(label, {13});
  label->setWordWrap(true);
  widgets::set_ink(label, style::Role::text_muted);
  return label;
}

QLabel* code_inline(const QString& text, std::source_location at) {
  QLabel* label = selectable_at(text, at);
  style::set_face(label, style::mono_face(12));
  label->setProperty("cls", QStringLiteral("code-inline"));
  // Fixed holds the label to its size hint, so it stays as wide as its text instead of filling the
  // row.
  label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return label;
}

QLabel* code_block(const QString& text, std::source_location at) {
  QLabel* label = selectable_at(text, at);
  style::set_face(label, style::mono_face(12));
  label->setProperty("cls", QStringLiteral("code-block"));
  label->setWordWrap(true);
  // The block takes the width on offer, and wrapping lets long lines grow downwards instead of
  // widening it.
  label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return label;
}

widgets::CodeArea* code_area(const QString& id, const QString& text, int max_height) {
  return new widgets::CodeArea(id, text, max_height);
}

widgets::Link* link(const QString& id, const QString& text) { return new widgets::Link(id, text); }

}  // namespace widgets
