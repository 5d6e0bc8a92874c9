#pragma once

#include <span>
#include <string>

namespace halvane::ui::shell {

// "--preview-onboarding" shows the first-run flow without submitting anything. Set once at start,
// before the instance lock; read-only afterwards.
bool preview_mode();
void set_preview_mode(bool on);

// Only the whole argument counts: no prefix, no "=value" form.
bool has_preview_argument(std::span<const std::string> arguments);

}  // namespace halvane::ui::shell
