#pragma once

#include <string_view>

namespace stand_in {

// Appends one JSON line {"tool": <tool>, "args": [<argv after the program name>]} to the file
// named by HALVANE_STANDIN_LOG, so tests can see exactly how a tool was called. Does nothing
// when the variable is unset.
void record_invocation(std::string_view tool, int argc, char** argv);

// True while a test records the stand-ins: they then never hand anything on to the desktop.
bool recording();

}  // namespace stand_in
