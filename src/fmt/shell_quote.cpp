/*
 * Chooses between the bare and the quoted form of an argument: is_bare looks at whole code points,
 * shell_quote escapes byte by byte.
 */
#include "fmt/shell_quote.hpp"

#include "base/unicode.hpp"

namespace fmt {
namespace {

constexpr std::string_view kBareMarks = "_@%+=:,./-";
constexpr std::string_view kEscaped = "\\\"$`";

bool is_bare(std::string_view text) {
  // An empty argument needs its quotes, or it would vanish from the command line.
  if (text.empty()) return false;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = text::next_char(text, pos);
    // Testing the range first keeps the cast from cutting a larger code point down to a mark.
    const bool mark = c < 0x80 && kBareMarks.find(static_cast<char>(c)) != std::string_view::npos;
    if (!mark && !text::is_alphanumeric(c)) return false;
  }
  return true;
}

}  // namespace

std::string shell_quote(std::string_view text) {
  if (is_bare(text)) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (kEscaped.find(c) != std::string_view::npos) quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace fmt
