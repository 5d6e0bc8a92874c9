#pragma once

#include <optional>

#include "ui/state/navigation.hpp"

class QMainWindow;

namespace halvane::ui::shell {

// The menu bar ("Halvane", "编辑", "窗口") and its key bindings on the window, with the texts of
// the macOS application menu's own items for as long as the window lives. The bindings are
// application-wide: they work whichever view has the focus. The command key is Ctrl outside macOS,
// where the system's Services submenu and hiding or showing other applications do not exist.
void install_app_menu(QMainWindow* window);

// Switches the window to a page (and settings tab; without one the current tab stays) from code
// that holds no view. Ignored until the user is signed in and this computer registered.
void navigate_to(state::PageKind page, std::optional<state::SettingsTab> tab);

}  // namespace halvane::ui::shell
