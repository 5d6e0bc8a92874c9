#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace text {

struct Instant {
  std::int64_t secs = 0;   // since the Unix epoch
  std::int32_t nanos = 0;  // 0 to 999 999 999
};

// Reads "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)". "t", "z" and a space in place of
// "T" are accepted; a date that does not exist in the calendar is refused.
std::optional<Instant> parse_rfc3339(std::string_view text);

}  // namespace text
