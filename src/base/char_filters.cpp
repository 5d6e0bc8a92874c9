/*
 * Small filters that copy the wanted part of a text into a new string. Those concerned with ASCII
 * work byte by byte, while the printable filter and the byte limit step through whole characters
 * so that none is split.
 */
#include "base/char_filters.hpp"

#include <algorithm>

#include "base/unicode.hpp"

namespace text {
namespace {
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_hex_digit(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
}  // namespace

// The two control ranges with DEL between them; tab and line feed count too.
bool is_control_char(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Every byte of a multi-byte UTF-8 character is at least 0x80, so a byte filter drops whole
// characters.
std::string keep_id_chars(std::string_view text) {
  std::string kept;
  std::ranges::copy_if(text, std::back_inserter(kept), [](char c) {
    return is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '_';
  });
  return kept;
}

std::string keep_printable(std::string_view text) {
  std::string kept;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    // next_char moves pos on, so the slice from start holds the character's original bytes.
    if (!is_control_char(next_char(text, pos))) kept.append(text.substr(start, pos - start));
  }
  return kept;
}

std::string take_bytes(std::string_view utf8, std::size_t max_bytes) {
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    next_char(utf8, pos);
    // Tested after the step, so a character crossing the limit is left out whole: "aé" is 3 bytes,
    // and a limit of 2 gives "a".
    if (pos > max_bytes) break;
    end = pos;
  }
  return std::string(utf8.substr(0, end));
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return out;
}

// Stops at the first other character or after n digits: "12g4" gives "12".
std::string leading_hex(std::string_view text, std::size_t n) {
  std::size_t length = 0;
  while (length < text.size() && length < n && is_hex_digit(text[length])) ++length;
  return std::string(text.substr(0, length));
}

std::string first_digit_run(std::string_view text) {
  // Without a digit both iterators reach the end, and the result is empty.
  auto begin = std::ranges::find_if(text, is_ascii_digit);
  auto end = std::find_if_not(begin, text.end(), is_ascii_digit);
  return std::string(begin, end);
}

}  // namespace text
