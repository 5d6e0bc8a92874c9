#pragma once

#include <string_view>

namespace sys {

// Appends "YYYY-MM-DD HH:MM:SS [pid] message" to <data home>/logs/desktop.log, the one log of
// both processes. Never fails towards the caller; a process without a data home ends with 78.
void desktop_log(std::string_view message);

// A log file above this size is deleted before the next line; there is no backup copy.
inline constexpr long long kLogSizeLimit = 1024 * 1024;

}  // namespace sys
