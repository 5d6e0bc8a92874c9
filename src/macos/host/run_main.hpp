#pragma once

#include <span>

// What runs first in every process: the command line chooses the role, and the
// data home is made ready before either role starts.
namespace halvane::host {

// The process's main routine, given the whole argument vector and the UI role's
// main routine (which lives with the window, outside the host). Returns the
// role's exit status when it is done; a data home that cannot be prepared ends
// the process with status 78 after telling the user.
int run_main(std::span<const char* const> argv, int (*run_ui_process)());

}  // namespace halvane::host
