#pragma once

#include <cstdint>

namespace text {

// Colour of a state: pills, dots and callouts pick their palette roles by it.
enum class Tone : std::uint8_t { Ok = 0, Warn = 1, Err = 2, Info = 3, Neutral = 4 };

}  // namespace text
