#pragma once

#include <cstdint>
#include <span>

namespace halvane::host {

// The menu-bar icon: a 44 × 44 PNG, black on a transparent ground, its shape in the alpha channel.
std::span<const std::uint8_t> menubar_png();

}  // namespace halvane::host
