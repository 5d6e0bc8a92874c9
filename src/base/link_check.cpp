/*
 * Decides whether a text may be opened as a link. The text is trimmed once, and the scheme,
 * length, characters and host are all tested on that trimmed view, which is also what is returned.
 */
#include "base/link_check.hpp"

#include "base/char_filters.hpp"
#include "base/unicode.hpp"

namespace text {
namespace {
constexpr std::string_view kScheme = "https://";
constexpr std::size_t kMaxCharacters = 500;

// Malformed UTF-8 cannot be checked character by character, so it counts as not visible.
bool only_visible_characters(std::string_view link) {
  for (std::size_t pos = 0; pos < link.size();) {
    const std::size_t start = pos;
    const char32_t c = next_char(link, pos);
    if (is_white_space(c) || is_control_char(c)) return false;
    // A U+FFFD written in the text passes; one the decoder gave for broken bytes does not match
    // its source bytes and fails.
    if (c == U'\uFFFD' && link.substr(start, pos - start) != "\uFFFD") return false;
  }
  return true;
}

bool acceptable_host(std::string_view link) {
  std::string_view rest = link.substr(kScheme.size());
  std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  return !host.empty() && host.find('@') == std::string_view::npos &&
         host.find('.') != std::string_view::npos;
}
}  // namespace

std::optional<std::string> safe_link(std::string_view link) {
  const std::string_view t = trim_white_space(link);
  // The scheme test must come first: acceptable_host skips that many bytes, and substr throws on a
  // shorter text.
  if (!t.starts_with(kScheme) || char_count(t) > kMaxCharacters || !only_visible_characters(t) ||
      !acceptable_host(t)) {
    return std::nullopt;
  }
  return std::string(t);
}

}  // namespace text
