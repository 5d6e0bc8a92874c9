/*
 * Passes show requests from connection threads to the UI thread through one atomic flag, which
 * reading clears.
 */
#include "macos/ipc/ui_command.hpp"

#include "macos/ipc/command_request.hpp"

namespace ipc {

std::atomic<bool> show_requested{false};

void handle_ui_command(std::string_view text) {
  if (first_line(text) == "show") show_requested.store(true);
}

bool take_show_request() { return show_requested.exchange(false); }

}  // namespace ipc
