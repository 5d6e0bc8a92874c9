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

// The application menu's system commands: hide this application, hide every other one, show
// them all again, and make a menu (an NSMenu) the system's Services menu.
void hide_app();
void hide_other_apps();
void unhide_all_apps();
void use_as_services_menu(void* ns_menu);

}  // namespace platform
