#pragma once

#include <optional>
#include <string>

namespace halvane::ui::state {

// A newer version found by an update check: what the Store keeps of it. `version` is compared
// byte for byte with a postponed version.
struct UpdateOffer {
  std::string version;
  std::optional<std::string> notes;

  bool operator==(const UpdateOffer&) const = default;
};

}  // namespace halvane::ui::state
