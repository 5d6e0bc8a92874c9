#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Texts from outside are cut to this many characters before a view lays them out: a
// word-wrapped label with megabytes of text blocks the window for seconds.
inline constexpr std::size_t kReadableChars = 1000;

// The first kReadableChars characters, ending in "…" when the text was longer.
std::string readable_text(std::string_view utf8);

}  // namespace text
