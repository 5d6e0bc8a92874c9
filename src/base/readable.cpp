/*
 * Shortens a text for display, detecting the cut by comparing byte sizes, since take_chars returns
 * a prefix.
 */
#include "base/readable.hpp"

#include "base/unicode.hpp"

namespace text {

std::string readable_text(std::string_view utf8) {
  std::string kept = take_chars(utf8, kReadableChars);
  if (kept.size() < utf8.size()) kept += "…";
  return kept;
}

}  // namespace text
