#pragma once

#include <QString>
#include <QWidget>

namespace halvane::ui::shell {

// What the window shows before the core's first status: "正在加载…", and after a failed status
// request the advice to restart from the menu-bar icon.
QString startup_text(bool status_failed);

// Logo, "Halvane" and the status line ("startup-text"), centred in the window.
QWidget* startup_screen(bool status_failed);

}  // namespace halvane::ui::shell
