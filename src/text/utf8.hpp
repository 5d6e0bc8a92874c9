#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Character-level helpers for UTF-8 text: counts and cuts work on Unicode scalar values, never
// on bytes.
namespace text::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes the character at `pos` and moves `pos` past it. A malformed sequence (overlong,
// surrogate, truncated, beyond U+10FFFF) decodes as U+FFFD and consumes one byte.
char32_t next(std::string_view text, std::size_t& pos);

void append(std::string& out, char32_t c);
bool is_valid(std::string_view text);
std::size_t count(std::string_view text);

// The White_Space property of Unicode.
bool is_white_space(char32_t c);
// C0 controls, DEL and C1 controls.
bool is_control(char32_t c);
// The text without Unicode white space at either end.
std::string_view trim(std::string_view text);

}  // namespace text::utf8
