#pragma once

#include <expected>
#include <filesystem>
#include <string>

// What an earlier update left beside the installed application: a staged bundle that was never
// swapped in, or the previous version that the relaunch did not get to remove.
namespace halvane::host {

// Removes both leftovers beside `bundle` (never `bundle` itself) and logs each removal.
void clean_update_leftovers_beside(const std::filesystem::path& bundle);

// The same for the installed application; nothing when the executable is not in a bundle.
void clean_update_leftovers();

// Runs clean_update_leftovers on a short-lived thread; a thread that cannot start is an error.
std::expected<void, std::string> start_update_cleanup_thread();

}  // namespace halvane::host
