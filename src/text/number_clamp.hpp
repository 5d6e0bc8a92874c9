#pragma once

#include <cstdint>

namespace text {

// A floating-point value clamped into the signed 64-bit range; not-a-number gives 0. Numbers
// from the core and from assistants may be anywhere in a double's range.
std::int64_t clamp_to_i64(double value);

}  // namespace text
