#pragma once

#include <string>
#include <variant>

namespace halvane::ui::state {

// What the account's computer list tells its subscribers (the first-run device step).
namespace device_list_event {
// The list was read.
struct Loaded {
  bool operator==(const Loaded&) const = default;
};
struct Failed {
  std::string message;
  bool operator==(const Failed&) const = default;
};
struct Deleted {
  std::string id;
  bool this_device = false;
  bool operator==(const Deleted&) const = default;
};
}  // namespace device_list_event

using DeviceListEvent =
    std::variant<device_list_event::Loaded, device_list_event::Failed, device_list_event::Deleted>;

}  // namespace halvane::ui::state
