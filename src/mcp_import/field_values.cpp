/*
 * Judges by pattern whether a configured value is only a sample, and cuts a header line into name
 * and value.
 */
#include "mcp_import/field_values.hpp"

#include <algorithm>
#include <array>

#include "base/char_filters.hpp"
#include "base/unicode.hpp"

namespace mcp_import {
namespace {

// Compared as substrings of the lower-cased value, so an entry has to be lower case to match:
// "YOUR_API_KEY" becomes "your_api_key" and holds "your".
constexpr std::array<std::string_view, 10> kPlaceholderWords = {
    "your", "<", "xxx", "changeme", "change-me", "replace", "example", "placeholder", "todo", "填"};

}  // namespace

bool looks_like_placeholder(std::string_view value) {
  const std::string_view trimmed = text::trim_white_space(value);
  if (trimmed.empty() || trimmed.find("${") != std::string_view::npos) return true;
  if (trimmed.starts_with('<') && trimmed.ends_with('>')) return true;
  const std::string lower = text::ascii_lower(trimmed);
  return std::ranges::any_of(kPlaceholderWords, [&](std::string_view word) {
    return lower.find(word) != std::string::npos;
  });
}

std::optional<std::pair<std::string, std::string>> split_header_line(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return std::pair{std::string(text::trim_white_space(line.substr(0, colon))),
                   std::string(text::trim_white_space(line.substr(colon + 1)))};
}

}  // namespace mcp_import
