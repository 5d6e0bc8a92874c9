#pragma once

// The host's main routine: start-up in a fixed order, then the menu-bar icon's
// event loop.
namespace halvane::host {

// Returns only when another host already runs (which is asked to show the
// window unless `minimized`), when called off the main thread, or when the lock
// could not be made (the user was told; the status is then a failure);
// otherwise the process ends in the exit path. Gives the process's exit status.
int run_host_process(bool minimized);

// The main-queue callback that builds the menu-bar icon, starts the status
// poller and, unless `minimized`, opens the window.
void start_tray_on_main(bool minimized);

}  // namespace halvane::host
