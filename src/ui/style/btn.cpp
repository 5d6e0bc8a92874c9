/*
 * Collects a button's look and behaviour and turns them into a widget. The chained setters each
 * store one choice and return the same object; render() then hands the whole description to
 * widgets::Button. The two free functions derive colours and sizes from the kind and the size
 * flags.
 */
#include "ui/style/btn.hpp"

#include "ui/widgets/button.hpp"

namespace style {

BtnColours btn_colours(BtnKind kind, const Pal& p) {
  if (kind == BtnKind::Secondary) {
    return {p[Role::panel],         p[Role::panel], p[Role::hover], p[Role::hover],
            p[Role::border_strong], p[Role::text],  false};
  }
  const Hsla c = kind == BtnKind::Danger ? p[Role::err] : p[Role::accent];
  return {mix(c, kWhite, 0.12f),
          c,
          mix(c, kWhite, 0.2f),
          mix(c, kWhite, 0.07f),
          mix(c, kBlack, 0.2f),
          kWhite,
          true};
}

BtnMetrics btn_metrics(bool small, bool full_width) {
  // Full width decides the paddings even when small is set too, but small still wins for the text,
  // which is then 12 px.
  const int text_px = small ? 12 : full_width ? 14 : 13;
  if (full_width) return {text_px, 10, 14, 9, true};
  if (small) return {text_px, 4, 10, 8, false};
  return {text_px, 7, 14, 9, false};
}

BtnEl::BtnEl(QString id, QString label) : id_(std::move(id)), label_(std::move(label)) {}

BtnEl& BtnEl::icon(Icon value) {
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
  // Held by shared pointer, so copies of this description share one handler.
  handler_ = std::make_shared<Handler>(std::move(handler));
  return *this;
}

// Created without a parent, so the caller has to give it one or delete it.
widgets::Button* BtnEl::render() const { return new widgets::Button(*this); }

}  // namespace style
