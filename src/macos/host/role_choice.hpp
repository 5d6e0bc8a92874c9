#pragma once

#include <span>

namespace halvane::host {

// The role the command line asks for; "--ui" wins over "--minimized".
struct RoleChoice {
  bool ui = false;
  bool minimized = false;
  bool operator==(const RoleChoice&) const = default;
};

// `args` are the arguments after the program name. Flags match a whole argument byte for byte;
// every other argument (including one that is not UTF-8) is ignored.
RoleChoice choose_role(std::span<const char* const> args);

}  // namespace halvane::host
