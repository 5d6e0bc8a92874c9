/*
 * Reduces a status and an optional account to one level by testing in a fixed order: hold, signed
 * out, registered, then bind state. An earlier match hides the later ones.
 */
#include "ui/state/status_level.hpp"

namespace halvane::ui::state {

StatusLevel classify_status(const api::Status& status, const std::optional<api::Account>& account,
                            bool hold_current) {
  if (hold_current) return status.logged_in ? StatusLevel::SignedInHere : StatusLevel::SignedOut;
  if (!status.logged_in) return StatusLevel::SignedOut;
  if (status.device_registered) return StatusLevel::Registered;
  // Without an account both are false. A limit of 3 with 3 devices is full; a limit of 0 is
  // reported apart from full.
  const bool limit_zero = account && account->device_limit == 0;
  const bool full =
      account && account->device_limit > 0 && account->devices_count >= account->device_limit;
  switch (api::bind_state_of(status.bind)) {
    case api::BindState::Failed:
      return StatusLevel::Failed;
    case api::BindState::Checking:
    case api::BindState::Retrying:
      return StatusLevel::Connecting;
    case api::BindState::NotBound:
      if (limit_zero) return StatusLevel::NoDeviceSlots;
      return full ? StatusLevel::DevicesFull : StatusLevel::Other;
    // The bind state already says full, so this holds even without an account.
    case api::BindState::QuotaFull:
      return limit_zero ? StatusLevel::NoDeviceSlots : StatusLevel::DevicesFull;
    case api::BindState::Other:
      break;
  }
  return StatusLevel::Other;
}

}  // namespace halvane::ui::state
