#pragma once

#include <algorithm>
#include <string_view>

namespace text {

// Compares two version texts by their first three numbers. Leading "v"s are dropped, the text is
// split at ".", "-" and "+", and a piece that is missing, empty, not a decimal number or too
// large for 64 bits counts as 0; anything after the third piece (pre-release tags, build
// numbers) is ignored. True when a is older than b.
bool is_older_version(std::string_view a, std::string_view b);

// True when the candidate is newer than the current version; the updater's question.
inline bool parse_version(std::string_view current, std::string_view candidate) {
  return is_older_version(current, candidate);
}

// The text without its leading "v" characters ("vv1.0" → "1.0").
inline std::string_view without_leading_v(std::string_view version) {
  return version.substr(std::min(version.find_first_not_of('v'), version.size()));
}

}  // namespace text
