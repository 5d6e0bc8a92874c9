#pragma once

#include <QLabel>
#include <QString>
#include <variant>

#include "ui/style/icon.hpp"
#include "ui/style/ink.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/spinner.hpp"

// Builders of pills, badges, callouts and the small controls. None of them wires a click: the
// calling view connects the control's activated() signal.
namespace widgets {

widgets::Box* status_pill(const QString& label, style::Tone tone, bool dot);
QLabel* count_badge(const QString& text, bool active);
// The content is a text (shown plain) or a widget; the action may be null.
widgets::Box* callout(style::Tone tone, std::variant<QString, QWidget*> content, QWidget* action);
// A callout's text, for a widget content that holds more than the text.
QLabel* callout_text(const QString& text);
widgets::Switch* toggle_switch(const QString& id, bool on, bool disabled);
widgets::CheckMark* checkbox(bool checked, bool disabled);
widgets::RadioMark* radio(bool selected);
widgets::Spinner* spinner(const QString& id, style::Ink ink, int px);
widgets::IconButton* icon_btn(const QString& id, style::Icon icon, const QString& tooltip);

}  // namespace widgets
