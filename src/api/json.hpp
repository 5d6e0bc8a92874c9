#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace api {

// Replies keep the order of their members; a key that a reply repeats keeps its later value at
// the place where it first appeared.
using Json = nlohmann::ordered_json;

// Arrays and objects nest at most this deep in JSON from outside the process; deeper text is
// refused before a document is built, so no input can exhaust the stack of whoever walks it.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Whether no array or object in `text` opens deeper than kMaxJsonDepth. Brackets inside strings
// do not count; text that is not JSON may pass and is left to the parser.
bool json_depth_within_limit(std::string_view text);

// The one JSON value of `text`; discarded when the text is not JSON or nests too deep.
Json parse_json(std::string_view text);

// The value, or null for a body field the core takes as "none".
template <class T>
Json or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace api
