/*
 * Builds small widgets whose look follows from a tone or a flag. The pill and the callout assemble
 * a Box, with fill, border and text or glyph colours taken from the tone, and lay their parts out
 * inside it. The controls at the end only pass their arguments to a constructor. No parent is
 * given to the returned widgets here, so the caller has to place them.
 */
#include "ui/widgets/small_controls.hpp"

#include <QLabel>

#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/icon_view.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/spinner.hpp"

namespace widgets {

using widgets::Box;
using widgets::BoxLook;
using widgets::Fill;

widgets::Box* status_pill(const QString& label, style::Tone tone, bool dot) {
  BoxLook look;
  look.fill = Fill{style::tone_soft(tone)};
  look.border = tone == style::Tone::Neutral ? style::Ink(style::Role::border)
                                             : style::Ink(style::tone_base(tone), 0.22f);
  look.radius = widgets::kRound;
  auto* pill = new Box(look);
  pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  pill->setFixedHeight(18 + 2 * 1 + 2);
  auto* layout = widgets::hbox(pill, 5, {9, 0, 9, 0});
  if (dot) {
    BoxLook dot_look;
    dot_look.fill = Fill{style::tone_text(tone)};
    dot_look.radius = widgets::kRound;
    auto* mark = new Box(dot_look);
    mark->setFixedSize(6, 6);
    layout->addWidget(mark, 0, Qt::AlignVCenter);
  }
  QLabel* text = widgets::plain_label(label);
  style::set_face(text, {11.5, 500});
  // The pill's height is fixed, so its text has to stay on one line.
  text->setWordWrap(false);
  widgets::set_ink(text, style::tone_text(tone));
  layout->addWidget(text, 0, Qt::AlignVCenter);
  return pill;
}

QLabel* count_badge(const QString& text, bool active) {
  QLabel* badge = widgets::plain_label(text);
  // No colour is set here: the cls property is all that tells an active badge from an inactive
  // one.
  badge->setProperty("cls", active ? QStringLiteral("count-on") : QStringLiteral("count-off"));
  style::set_face(badge, {11});
  badge->setFixedHeight(16);
  badge->setMinimumWidth(18);
  badge->setAlignment(Qt::AlignCenter);
  // With the minimum width of 18, a short count keeps that width and a longer one takes its size
  // hint.
  badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return badge;
}

widgets::Box* callout(style::Tone tone, std::variant<QString, QWidget*> content, QWidget* action) {
  // This comes before any colour is chosen, so a neutral callout looks the same as an Info one.
  if (tone == style::Tone::Neutral) tone = style::Tone::Info;
  const bool strong =
      tone == style::Tone::Ok || tone == style::Tone::Warn || tone == style::Tone::Err;
  BoxLook look;
  look.fill = Fill{style::tone_soft(tone)};
  look.border = style::Ink(style::tone_base(tone), strong ? 0.32f : 0.22f);
  look.radius = 11;
  look.margin_bottom = 14;
  auto* box = new Box(look);
  // The layout's bottom margin repeats the look's margin_bottom, which keeps the content out of
  // the 14 px below the callout's frame.
  auto* outer = widgets::vbox(box, 0, {0, 0, 0, look.margin_bottom});
  auto* inner = new QWidget;
  outer->addWidget(inner);
  auto* layout = widgets::hbox(inner, 10, {15, 12, 15, 12});
  auto* glyph_holder = new QWidget;
  const style::Icon glyph = tone == style::Tone::Warn || tone == style::Tone::Err
                                ? style::Icon::alert
                                : style::Icon::info;
  // The 2 px above the glyph lower it against the top-aligned body.
  widgets::vbox(glyph_holder, 0, {0, 2, 0, 0})->addWidget(icon(glyph, style::tone_base(tone), 16));
  layout->addWidget(glyph_holder, 0, Qt::AlignTop);
  QWidget* body = nullptr;
  if (auto* text = std::get_if<QString>(&content)) {
    body = callout_text(*text);
  } else {
    // The widget is used as it is, without the text styling. Adding it to the layout below makes
    // the callout its parent, and so its owner.
    body = std::get<QWidget*>(content);
  }
  widgets::grows(body);
  // The body has the only stretch, so it takes the spare width and pushes the action to the right
  // end.
  layout->addWidget(body, 1, Qt::AlignTop);
  if (action) layout->addWidget(action, 0, Qt::AlignVCenter);
  return box;
}

QLabel* callout_text(const QString& text) {
  QLabel* label = widgets::inked_label(text, {13}, style::Role::text);
  label->setWordWrap(true);
  return label;
}

widgets::Switch* toggle_switch(const QString& id, bool on, bool disabled) {
  return new widgets::Switch(id, on, disabled);
}

widgets::CheckMark* checkbox(bool checked, bool disabled) {
  return new widgets::CheckMark(checked, disabled);
}

widgets::RadioMark* radio(bool selected) { return new widgets::RadioMark(selected); }

widgets::Spinner* spinner(const QString& id, style::Ink ink, int px) {
  return new widgets::Spinner(id, std::move(ink), px);
}

widgets::IconButton* icon_btn(const QString& id, style::Icon glyph, const QString& tooltip) {
  return new widgets::IconButton(id, glyph, tooltip);
}

}  // namespace widgets
