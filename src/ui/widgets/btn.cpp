/*
 * Holds a button's description as a plain value and gives the colours and sizes that belong to it.
 * The setters return the element for chaining, and render() hands a copy to a new Button, so later
 * setter calls don't reach that widget.
 */
#include "ui/widgets/btn.hpp"

#include "ui/widgets/button.hpp"

namespace widgets {

BtnColours btn_colours(BtnKind kind, const style::Pal& p) {
  if (kind == BtnKind::Secondary) {
    return {p[style::Role::panel],
            p[style::Role::panel],
            p[style::Role::hover],
            p[style::Role::hover],
            p[style::Role::border_strong],
            p[style::Role::text],
            false};
  }
  const style::Hsla c = kind == BtnKind::Danger ? p[style::Role::err] : p[style::Role::accent];
  return {style::mix(c, style::kWhite, 0.12f),
          c,
          style::mix(c, style::kWhite, 0.2f),
          style::mix(c, style::kWhite, 0.07f),
          style::mix(c, style::kBlack, 0.2f),
          style::kWhite,
          true};
}

BtnMetrics btn_metrics(bool small, bool full_width) {
  // Full width decides the padding and radius even for a small button, which then keeps just its
  // 12 px text.
  const int text_px = small ? 12 : full_width ? 14 : 13;
  if (full_width) return {text_px, 10, 14, 9, true};
  if (small) return {text_px, 4, 10, 8, false};
  return {text_px, 7, 14, 9, false};
}

BtnEl::BtnEl(QString id, QString label) : id_(std::move(id)), label_(std::move(label)) {}

BtnEl& BtnEl::icon(style::Icon value) {
  icon_ = value;
  return *this;
}

BtnEl& BtnEl::kind(BtnKind value) {
  kind_ = value;
  return *this;
}

BtnEl& BtnEl::small(bool value) {
  small_ = value;
  return *this;
}

BtnEl& BtnEl::full_width(bool value) {
  full_width_ = value;
  return *this;
}

BtnEl& BtnEl::disabled(bool value) {
  disabled_ = value;
  return *this;
}

BtnEl& BtnEl::loading(bool value) {
  loading_ = value;
  return *this;
}

BtnEl& BtnEl::on_click(Handler handler) {
  // Copies of an element share one handler. A new allocation leaves earlier copies with the
  // handler they had.
  handler_ = std::make_shared<Handler>(std::move(handler));
  return *this;
}

// The widget has no parent yet; the caller must give it one or delete it.
widgets::Button* BtnEl::render() const { return new widgets::Button(*this); }

}  // namespace widgets
