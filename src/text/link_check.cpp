/*
 * Accepts a link only if it passes every check on scheme, length, characters and host, and returns
 * it trimmed.
 */
#include "text/link_check.hpp"

#include "text/utf8.hpp"

namespace text {
namespace {
constexpr std::string_view kScheme = "https://";
constexpr std::size_t kMaxCharacters = 500;

bool only_visible_characters(std::string_view link) {
  for (std::size_t pos = 0; pos < link.size();) {
    const char32_t c = utf8::next(link, pos);
    if (utf8::is_white_space(c) || utf8::is_control(c)) return false;
  }
  return true;
}

bool acceptable_host(std::string_view link) {
  // Relies on the caller having matched the scheme already; the host then runs to the first "/",
  // "?" or "#".
  std::string_view rest = link.substr(kScheme.size());
  std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  // Text before an "@" is user information, not the host, so such links are refused, as are hosts
  // without a dot.
  return !host.empty() && host.find('@') == std::string_view::npos &&
         host.find('.') != std::string_view::npos;
}
}  // namespace

std::optional<std::string> safe_link(std::string_view link) {
  const std::string_view t = utf8::trim(link);
  // Malformed UTF-8 cannot be checked character by character, so it is refused outright.
  if (!t.starts_with(kScheme) || !utf8::is_valid(t) || utf8::count(t) > kMaxCharacters ||
      !only_visible_characters(t) || !acceptable_host(t)) {
    return std::nullopt;
  }
  return std::string(t);
}

}  // namespace text
