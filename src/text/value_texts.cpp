/*
 * Renders JSON for display, either as one text or as rows labelled by path. visit() walks the
 * document and hands leaves to json_value_text, directly or through joined_scalars. Both routes
 * stop at api::kMaxJsonDepth, which bounds the recursion.
 */
#include "text/value_texts.hpp"

#include <algorithm>

#include "text/masking.hpp"

namespace text {
namespace {
constexpr std::string_view kNothing = "—";
// Stands for an array or object nested past the depth any JSON from outside may reach.
constexpr std::string_view kTooDeep = "…";

bool is_scalar(const api::Json& value) { return !value.is_array() && !value.is_object(); }

// levels is how many containers may nest, the outer one included: [1] passes with 1, [[1]] does
// not. The walk stops as soon as levels runs out.
bool nests_deeper_than(const api::Json& value, std::size_t levels) {
  if (is_scalar(value)) return false;
  if (levels == 0) return true;
  return std::ranges::any_of(
      value, [&](const auto& inner) { return nests_deeper_than(inner, levels - 1); });
}

std::string joined_scalars(const api::Json& array) {
  if (array.empty()) return std::string(kNothing);
  std::string joined;
  for (const auto& element : array) {
    // An empty element reads "—", so joined is empty only before the first one: [1, "", true]
    // gives "1, —, 是".
    if (!joined.empty()) joined += ", ";
    joined += json_value_text(element);
  }
  return joined;
}

void visit(const api::Json& value, const std::string& path, std::size_t depth,
           std::vector<JsonRow>& rows) {
  if (!is_scalar(value) && depth == api::kMaxJsonDepth) {
    if (!path.empty()) rows.push_back({path, std::string(kTooDeep)});
  } else if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      visit(member, path.empty() ? key : path + "." + key, depth + 1, rows);
    }
  } else if (value.is_array() && !std::ranges::all_of(value, is_scalar)) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      visit(value[i], path + "[" + std::to_string(i) + "]", depth + 1, rows);
    }
  } else if (!path.empty()) {
    rows.push_back({path, value.is_array() ? joined_scalars(value) : json_value_text(value)});
  }
}
}  // namespace

std::string json_value_text(const api::Json& value) {
  if (value.is_null()) return std::string(kNothing);
  if (value.is_boolean()) return value.get<bool>() ? "是" : "否";
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty()) return std::string(kNothing);
    return contains_credential(text) ? "(已隐藏)" : text;
  }
  if (nests_deeper_than(value, api::kMaxJsonDepth)) return std::string(kTooDeep);
  // The replace handler swaps invalid UTF-8 for U+FFFD; the default handler would throw.
  return value.dump(-1, ' ', false, api::Json::error_handler_t::replace);
}

std::vector<JsonRow> flatten_json_rows(const api::Json& value) {
  std::vector<JsonRow> rows;
  visit(value, "", 0, rows);
  return rows;
}

}  // namespace text
