#pragma once

#include <cstdint>
#include <memory>

#include "macos/host/tray_icon.hpp"
#include "macos/host/tray_status_item.hpp"

namespace halvane::host {

// Menu entries whose text or mark changes after the menu is built.
inline constexpr std::string_view kRemoteEntry = "remote";
inline constexpr std::string_view kAutostartEntry = "autostart";

// The menu-bar icon and what it shows now. Without a status item building it failed, and the
// host goes on without an icon.
struct TrayState {
  std::unique_ptr<StatusItem> status_item;
  std::uint8_t variant = kIconDimmed;
};

// The host's menu-bar state. Main thread only, so it needs no lock; borrow it for each access.
TrayState& tray_state();

// Moves the state out and leaves the slot empty; dropping what it returns removes the icon
// (the exit path and the update installation do so). Main thread only.
TrayState take_tray_state();

}  // namespace halvane::host
