/*
 * Turns an errno value into the standard library's message for it.
 */
#pragma once

#include <string>
#include <system_error>

namespace ipc {

inline std::string os_error_text(int error) { return std::generic_category().message(error); }

}  // namespace ipc
