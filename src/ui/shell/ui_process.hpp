#pragma once

namespace halvane::ui::shell {

// The UI role, from its first step to its end: one UI per data home (a second one hands "show" to
// the host and returns), ui.sock, the window and its event loop. Returns the exit status, 0.
int run_ui_process();

}  // namespace halvane::ui::shell
