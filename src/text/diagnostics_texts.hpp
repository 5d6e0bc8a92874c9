#pragma once

#include <string>
#include <string_view>

#include "api/diagnostics.hpp"

// The about tab's texts over the core's diagnostics.
namespace text {

// The core was built from another version than this interface: anything but this version, with
// white space around it allowed.
bool core_version_differs(std::string_view core_version);

// What "copy diagnostics" puts on the clipboard, one fact a line: the versions, system, gateway
// and folders as the core reported them, then its start-up states when it reported any. The
// listen addresses are left out, and every credential the text holds is masked.
std::string diagnostics_text(const api::Diagnostics& diagnostics);

}  // namespace text
