#pragma once

namespace platform {

// Makes the process an accessory application: no Dock icon and no application menu, only the
// menu-bar icon. Call on the main thread once the application object exists. Other systems have
// no Dock, so there it does nothing.
void become_accessory_app();

}  // namespace platform
