/*
 * Shows text in a word-wrapped label inside a scroll area and works out its own height from the
 * label's. The scroll area is placed by hand in resizeEvent, and set_text asks the parent layout
 * to measure again.
 */
#include "ui/widgets/code_area.hpp"

#include <QLabel>
#include <QScrollArea>

#include "ui/style/font.hpp"
#include "ui/widgets/label.hpp"

namespace widgets {
namespace {

constexpr int kPadV = 11, kPadH = 13, kBorder = 1;

BoxLook code_look() {
  BoxLook look;
  look.fill = Fill{style::Role::code_bg};
  look.border = style::Role::border;
  look.radius = 10;
  return look;
}

}  // namespace

CodeArea::CodeArea(const QString& id, const QString& text, int max_height, QWidget* parent)
    : Box(code_look(), parent), max_height_(max_height) {
  setObjectName(id);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // No layout: a parent layout would ask the layout, not this widget, for the height it needs.
  scroller_ = new QScrollArea(this);
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller_->setWidgetResizable(true);
  label_ = selectable_label(text, QStringLiteral("sel"));
  style::set_face(label_, style::mono_face(12));
  label_->setWordWrap(true);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  set_ink(label_, style::Role::text);
  scroller_->setWidget(label_);
}

// Box::resizeEvent, which refits the clip mask and border overlay, is not called here, so
// code_look() must leave clip off.
void CodeArea::resizeEvent(QResizeEvent*) {
  scroller_->setGeometry(
      rect().adjusted(kPadH + kBorder, kPadV + kBorder, -(kPadH + kBorder), -(kPadV + kBorder)));
}

void CodeArea::set_text(const QString& text) {
  if (label_->text() == text) return;
  label_->setText(text);
  updateGeometry();
}

// At a width of 300 the text wraps at 272. With a maximum of 200, text 150 high gives 174, while
// text 190 high would need 214 and gets 200, and the rest scrolls.
int CodeArea::heightForWidth(int width) const {
  const int pads = 2 * (kPadV + kBorder);
  const int inner = std::max(1, width - 2 * (kPadH + kBorder));
  const int content = label_->heightForWidth(inner);
  if (content + pads <= max_height_) return content + pads;
  return max_height_;
}

QSize CodeArea::sizeHint() const {
  // Before the first layout the width may be tiny, and wrapping to it would give a far too tall
  // hint.
  const int width = std::max(240, this->width());
  return {width, heightForWidth(width)};
}

QSize CodeArea::minimumSizeHint() const {
  return {0, std::min(max_height_, 2 * (kPadV + kBorder) + 12)};
}

}  // namespace widgets
