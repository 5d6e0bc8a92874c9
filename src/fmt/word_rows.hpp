#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace fmt {

// A word the core sends and the text shown for it.
using WordRow = std::pair<std::string_view, std::string_view>;

// The text shown for `word`, when the table has a row for it.
template <std::size_t N>
std::optional<std::string_view> find_row(const std::array<WordRow, N>& rows,
                                         std::string_view word) {
  for (const auto& [key, shown] : rows) {
    if (key == word) return shown;
  }
  return std::nullopt;
}

}  // namespace fmt
