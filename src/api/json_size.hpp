#pragma once

#include <cstddef>
#include <string_view>

namespace api {

// No real reply holds a list or an object this long, nor this many values in all. Larger text
// is refused before a document is built: a few megabytes of "{}," would become millions of
// records, and an object's members are looked up one by one.
inline constexpr std::size_t kMaxJsonContainerLength = 10'000;
inline constexpr std::size_t kMaxJsonValues = 200'000;

// Whether every array and object of `text` stays within kMaxJsonContainerLength entries and the
// whole text within kMaxJsonValues values. Separators inside strings do not count; text that is
// not JSON may pass and is left to the parser.
bool json_size_within_limits(std::string_view text);

}  // namespace api
