/*
 * Splits list entries by size; a side that is missing or no number makes its entry small.
 */
#include "fmt/large_first.hpp"

#include <algorithm>

#include "fmt/json_texts.hpp"

namespace fmt {
namespace {

constexpr double kLargeSide = 64;

bool is_large_side(const api::Json& value, std::string_view key) {
  const auto side = finite_number(member(value, key));
  return side && *side >= kLargeSide;
}

}  // namespace

bool is_large_object(const api::Json& value) {
  return is_large_side(value, "width") && is_large_side(value, "height");
}

void sort_large_first(std::vector<api::Json>& list) {
  // Widths and heights of 10×10, 800×600, 64×64 come out as 800×600, 64×64, 10×10.
  std::stable_partition(list.begin(), list.end(), is_large_object);
}

}  // namespace fmt
