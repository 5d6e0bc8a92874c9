#pragma once

#include <functional>

// The host's main queue: work that touches the menu-bar icon, its menu or the application object
// runs on the main thread, in the order it was posted.
namespace halvane::host {

// Runs `work` on the main thread once its event loop gets to it. Callable from any thread; work
// posted before the application object exists, or after it is gone, is dropped.
void post_to_main(std::function<void()> work);

}  // namespace halvane::host
