#pragma once

#include <atomic>
#include <string_view>

// What the UI process does with requests on ui.sock: only "show", which the window's show-request
// poll picks up on the UI thread.
namespace ipc {

extern std::atomic<bool> show_requested;

// Sets show_requested when the request's first line is exactly "show"; ignores anything else.
void handle_ui_command(std::string_view text);

// For the UI thread's poll: true once for any number of "show" requests since the last call.
bool take_show_request();

}  // namespace ipc
