#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Character filters for texts that end up in names, labels and identifiers. (The first n
// characters of a text: take_chars in unicode.hpp.)
namespace text {

// C0 controls (U+0000 to U+001F), DEL and C1 controls (U+0080 to U+009F).
bool is_control_char(char32_t c);

// Only ASCII letters, ASCII digits, "-" and "_"; letters of other scripts are dropped too.
std::string keep_id_chars(std::string_view text);

// Without C0 controls, DEL and C1 controls; every other character, any script, stays.
std::string keep_printable(std::string_view text);

// The longest run of whole leading characters that fits in `max_bytes` bytes.
std::string take_bytes(std::string_view utf8, std::size_t max_bytes);

// ASCII capitals lowered; every other byte as it is.
std::string ascii_lower(std::string_view text);

// The leading ASCII hex digits (either case), at most n.
std::string leading_hex(std::string_view text, std::size_t n);

// The first run of ASCII digits; empty when there is none.
std::string first_digit_run(std::string_view text);

}  // namespace text
