#include "ui/widgets/label.hpp"

#include <QStyle>
#include <QTextDocument>

namespace widgets {

QLabel* plain_label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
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
  if (widget->testAttribute(Qt::WA_WState_Polished)) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
  }
}

void set_plain_tooltip(QWidget* widget, const QString& text) {
  widget->setToolTip(text.isEmpty() ? QString{} : Qt::convertFromPlainText(text));
}

}  // namespace widgets
