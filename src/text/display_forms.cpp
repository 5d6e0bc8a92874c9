/*
 * Shortens web addresses and Windows paths for display.
 */
#include "text/display_forms.hpp"

#include "base/unicode.hpp"

namespace text {

std::string strip_https(std::string_view address) {
  std::string_view stripped = trim_white_space(address);
  if (stripped.starts_with("https://")) stripped.remove_prefix(8);
  while (stripped.ends_with('/')) stripped.remove_suffix(1);
  return std::string(stripped);
}

std::string display_path(std::string_view path) {
  constexpr std::string_view kVerbatimUnc = "\\\\?\\UNC\\";
  constexpr std::string_view kVerbatim = "\\\\?\\";
  // The longer prefix must be tested first, because it also starts with the shorter one:
  // \\?\UNC\srv\data becomes \\srv\data, not UNC\srv\data.
  if (path.starts_with(kVerbatimUnc)) return "\\\\" + std::string(path.substr(kVerbatimUnc.size()));
  if (path.starts_with(kVerbatim)) path.remove_prefix(kVerbatim.size());
  return std::string(path);
}

}  // namespace text
