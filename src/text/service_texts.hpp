#pragma once

#include <string>
#include <string_view>

// The background service's states as the general settings show them. A word this build does not
// know is shown as the core wrote it; an empty one as "—".
namespace text {

// `runtime` of the status.
std::string runtime_readiness_text(std::string_view runtime);
// `server_state` and `runner_state` of the status.
std::string runtime_state_text(std::string_view state);

}  // namespace text
