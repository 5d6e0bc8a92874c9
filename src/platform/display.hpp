#pragma once

#include <string_view>

namespace platform {

// Whether a window system can be reached from this process: always on macOS; elsewhere a
// Wayland display is named, or DISPLAY names an X server (a local one must accept a connection).
bool display_reachable();

// The X server's local socket for a DISPLAY value (":1", "unix:0.0"); empty for a remote one.
std::string_view x_display_number(std::string_view display);

}  // namespace platform
