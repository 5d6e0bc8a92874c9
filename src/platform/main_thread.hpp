#pragma once

namespace platform {

// True on the process's first thread, where the host's event loop and the UI run.
bool is_main_thread();

}  // namespace platform
