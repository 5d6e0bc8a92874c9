#pragma once

#include <expected>
#include <functional>
#include <initializer_list>
#include <string>

// Turns termination signals into bytes on a pipe, so that a normal thread, not the signal
// handler, starts the orderly exit.
namespace halvane::host {

// The signal handler: writes one byte holding the signal number to the pipe, and nothing else.
// It never blocks (a full pipe drops the byte) and leaves errno as it found it.
void signal_to_pipe(int signal);

// Creates the pipe (both ends non-blocking and close-on-exec, so neither the core nor the UI
// inherits them) and installs `signal_to_pipe` for each signal. Gives the read end.
std::expected<int, std::string> install_signal_pipe(std::initializer_list<int> signal_numbers);

// Reads the pipe on a thread of its own for the life of the process and calls `on_signal` with
// every signal number read. A thread that cannot start is an error.
std::expected<void, std::string> start_signal_thread(int read_end,
                                                     std::function<void(int)> on_signal);

}  // namespace halvane::host
