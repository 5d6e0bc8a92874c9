/*
 * Keeps the full text apart from the cut one QLabel draws, and cuts again whenever the text,
 * width, font or style changes.
 */
#include "ui/widgets/elided_label.hpp"

#include <QEvent>
#include <QFontMetrics>

namespace widgets {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  set_full_text(text);
}

void ElidedLabel::set_full_text(const QString& text) {
  // A clock text is set every second, mostly to what it already was.
  if (text == full_text_) return;
  full_text_ = text;
  elide();
  // elide() has cut to the current width; if the layout then grants another one, resizeEvent cuts
  // again.
  updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
  // Measures the full text, since a hint taken from the cut one would keep the label at its cut
  // width.
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(full_text_) + 1, metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QFontMetrics(font()).height()}; }

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) elide();
}

void ElidedLabel::elide() {
  const QString shown = QFontMetrics(font()).elidedText(full_text_, Qt::ElideRight, width());
  if (shown != text()) QLabel::setText(shown);
}

}  // namespace widgets
