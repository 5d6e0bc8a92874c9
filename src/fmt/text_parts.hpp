#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fmt {

// A title with a count in place of its "{}".
std::string with_count(std::string_view title, std::size_t n);

// The detail of a list item: its parts joined with " · "; none when that leaves no text.
std::optional<std::string> detail_text(const std::vector<std::string>& parts);

}  // namespace fmt
