#pragma once

#include <QLabel>
#include <QString>

namespace halvane::ui::pages {

// The heading of a first-run step.
QLabel* step_title(const QString& text);

// The toast of every submission in preview mode.
void toast_preview();

}  // namespace halvane::ui::pages
