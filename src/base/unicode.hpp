#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Unicode helpers over UTF-8 text. Positions and counts are in characters (code points), never
// bytes; a byte sequence that is not valid UTF-8 counts as one character per ill-formed run.
namespace text {

// Decodes the character at byte offset `pos` and moves `pos` past it. Ill-formed input gives
// U+FFFD and still advances, so a loop over a text always ends.
char32_t next_char(std::string_view utf8, std::size_t& pos);

std::size_t char_count(std::string_view utf8);

// The first n characters, cut on a character boundary.
std::string take_chars(std::string_view utf8, std::size_t n);

// Full Unicode lower-casing (the default, locale-independent mapping with the final-sigma rule);
// the result may be longer than the input.
std::string lower_case(std::string_view utf8);

// Characters with the Unicode White_Space property.
bool is_white_space(char32_t c);

// Letters (Alphabetic, so Chinese characters count) and numbers (Nd, Nl, No).
bool is_alphanumeric(char32_t c);

std::string_view trim_white_space(std::string_view utf8);

// Byte for byte equal once ASCII letters are folded to lower case; every other byte must match.
bool same_ignoring_ascii_case(std::string_view a, std::string_view b);

// Control (Cc), invisible format (Cf) and separator (Zs, Zl, Zp) characters: what cannot be
// seen or would split a line or a header.
bool is_control_or_separator(char32_t c);

}  // namespace text
