#pragma once

// The host's main routine: start-up in a fixed order, then the menu-bar icon's
// event loop.
namespace halvane::host {

// Returns only when another host already runs (which is asked to show the
// window unless `minimized`), or when called off the main thread; otherwise the
// process ends in the exit path.
void run_host_process(bool minimized);

// The main-queue callback that builds the menu-bar icon, starts the status
// poller and, unless `minimized`, opens the window.
void start_tray_on_main(bool minimized);

}  // namespace halvane::host
