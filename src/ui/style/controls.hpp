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
namespace style {

widgets::Box* status_pill(const QString& label, Tone tone, bool dot);
QLabel* count_badge(const QString& text, bool active);
// The content is a text (shown plain) or a widget; the action may be null.
widgets::Box* callout(Tone tone, std::variant<QString, QWidget*> content, QWidget* action);
widgets::Switch* toggle_switch(const QString& id, bool on, bool disabled);
widgets::CheckMark* checkbox(bool checked, bool disabled);
widgets::RadioMark* radio(bool selected);
widgets::Spinner* spinner(const QString& id, Ink ink, int px);
widgets::IconButton* icon_btn(const QString& id, Icon icon, const QString& tooltip);

}  // namespace style
