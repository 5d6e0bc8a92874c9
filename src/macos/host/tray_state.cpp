/*
 * Holds the one menu-bar state in a function-local static, built on first use.
 */
#include "macos/host/tray_state.hpp"

#include <utility>

namespace halvane::host {

TrayState& tray_state() {
  static TrayState state;
  return state;
}

TrayState take_tray_state() { return std::exchange(tray_state(), TrayState{}); }

}  // namespace halvane::host
