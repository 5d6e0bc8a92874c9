#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace halvane::ui::state {

// The result of registering this computer, kept by the first-run flow so that the window stays
// on its last step although the user is now signed in and registered. It belongs to the sign-in
// it was made in: a status with another `auth_revision`, or signed out, drops it.
struct OnboardingHold {
  std::optional<std::string> mcp_url;
  std::optional<std::string> device_name;
  // An earlier record of this computer was reused.
  bool rebound = false;
  bool address_changed = false;
  std::uint64_t auth_revision = 0;

  bool operator==(const OnboardingHold&) const = default;
};

}  // namespace halvane::ui::state
