/*
 * Records each flag by itself, wherever it stands and however often it is repeated; the precedence
 * between them is left to the caller.
 */
#include "macos/host/role_choice.hpp"

#include <string_view>

namespace halvane::host {
namespace {
constexpr std::string_view kUiFlag = "--ui";
constexpr std::string_view kMinimizedFlag = "--minimized";
}  // namespace

RoleChoice choose_role(std::span<const char* const> args) {
  RoleChoice choice;
  for (const char* arg : args) {
    if (arg == nullptr) continue;
    // The string_view operand makes this compare characters, not pointers.
    choice.ui = choice.ui || arg == kUiFlag;
    choice.minimized = choice.minimized || arg == kMinimizedFlag;
  }
  return choice;
}

}  // namespace halvane::host
