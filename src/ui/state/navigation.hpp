/*
 * Names the UI's pages and the tabs of two of them, as one-byte enums with fixed values.
 */
#pragma once

#include <cstdint>

namespace halvane::ui::state {

enum class PageKind : std::uint8_t {
  Home = 0,
  Activity = 1,
  Projects = 2,
  Mcp = 3,
  Skills = 4,
  Settings = 5
};

enum class SettingsTab : std::uint8_t { Account = 0, Device = 1, General = 2, About = 3 };

enum class ActivityTab : std::uint8_t { Calls = 0, Jobs = 1 };

}  // namespace halvane::ui::state
