#pragma once

#include <cstdint>
#include <optional>

#include "api/account.hpp"
#include "api/status.hpp"

namespace halvane::ui::state {

// How far sign-in and registration have come; the first-run flow picks its step from it.
enum class StatusLevel : std::uint8_t {
  SignedOut = 0,
  Connecting = 1,
  Failed = 2,
  Other = 3,
  DevicesFull = 4,
  NoDeviceSlots = 5,
  Registered = 6,
  SignedInHere = 7,
};

// `hold_current`: a registration of the current sign-in holds the window on its last step.
StatusLevel classify_status(const api::Status& status, const std::optional<api::Account>& account,
                            bool hold_current);

}  // namespace halvane::ui::state
