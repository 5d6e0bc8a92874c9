#pragma once

#include <functional>
#include <string_view>

namespace sys {

// Runs `work` on a detached thread of its own and returns at once. When no thread can be started
// the work does not run, the failure is logged under `what`, and the result is false.
bool start_detached(std::string_view what, std::function<void()> work);

}  // namespace sys
