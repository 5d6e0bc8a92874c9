/*
 * Keeps the process-wide preview flag, false until set and unsynchronised, and scans the arguments
 * for the switch asking for it.
 */
#include "ui/shell/preview_mode.hpp"

#include <algorithm>

namespace halvane::ui::shell {
namespace {
bool preview = false;
}  // namespace

bool preview_mode() { return preview; }

void set_preview_mode(bool on) { preview = on; }

bool has_preview_argument(std::span<const std::string> arguments) {
  return std::ranges::find(arguments, "--preview-onboarding") != arguments.end();
}

}  // namespace halvane::ui::shell
