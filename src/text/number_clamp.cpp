/*
 * Converts a double to a 64-bit integer, settling NaN and out-of-range values before the cast,
 * whose result they would leave undefined.
 */
#include "text/number_clamp.hpp"

#include <cmath>
#include <limits>

namespace text {

std::int64_t clamp_to_i64(double value) {
  if (std::isnan(value)) return 0;
  // The literal is 2^63, one above the largest int64, hence ">=".
  if (value >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

}  // namespace text
