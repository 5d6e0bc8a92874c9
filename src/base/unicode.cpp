/*
 * Walks UTF-8 text through ICU one code point at a time. Counting, cutting and trimming all
 * advance a byte offset through next_char, so they agree on where characters begin and how broken
 * bytes count. The classifying functions take the decoded code point, while lower_case converts
 * the whole text to UTF-16 and back.
 */
#include "base/unicode.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace text {

// pos must be below the size on entry, because U8_NEXT reads the first byte without a bounds
// check. A negative c is its mark for ill-formed input.
char32_t next_char(std::string_view utf8, std::size_t& pos) {
  auto offset = static_cast<std::int32_t>(pos);
  const auto length = static_cast<std::int32_t>(utf8.size());
  UChar32 c = 0;
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(utf8.data()), offset, length, c);
  pos = static_cast<std::size_t>(offset);
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

std::size_t char_count(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < utf8.size(); ++count) next_char(utf8, pos);
  return count;
}

std::string take_chars(std::string_view utf8, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t taken = 0; taken < n && pos < utf8.size(); ++taken) next_char(utf8, pos);
  return std::string(utf8.substr(0, pos));
}

std::string lower_case(std::string_view utf8) {
  auto unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
  std::string lowered;
  // The root locale keeps the result the same for every user; a Turkish locale would turn "I" into
  // a dotless "ı".
  unicode.toLower(icu::Locale::getRoot()).toUTF8String(lowered);
  return lowered;
}

bool is_white_space(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool is_alphanumeric(char32_t c) {
  const auto code = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(code, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(code);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_control_or_separator(char32_t c) {
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    default:
      return false;
  }
}

std::string_view trim_white_space(std::string_view utf8) {
  std::size_t begin = 0;
  for (std::size_t pos = 0; pos < utf8.size(); begin = pos) {
    if (!is_white_space(next_char(utf8, pos))) break;
  }
  // end moves only past characters that are not white space, so inner gaps stay: " a b " gives
  // begin 1 and end 4, hence "a b". In an all-white text begin reaches the size and the result is
  // empty.
  std::size_t end = begin;
  for (std::size_t pos = begin; pos < utf8.size();) {
    if (!is_white_space(next_char(utf8, pos))) end = pos;
  }
  return utf8.substr(begin, end - begin);
}

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace text
