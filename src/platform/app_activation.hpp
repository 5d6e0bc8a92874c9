#pragma once

#include <sys/types.h>

// How the host's application shows itself. Call on the main thread once the application object
// exists. Other systems have no Dock and no activation by process, so there they do nothing.
namespace platform {

// Makes the process an accessory application: no Dock icon and no application menu, only the
// menu-bar icon.
void become_accessory_app();

// Brings the running application with this process id to the front with all its windows.
void activate_app_by_pid(pid_t pid);

}  // namespace platform
