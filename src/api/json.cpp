/*
 * Parses JSON text without exceptions, after a single pass over the characters has bounded its
 * nesting; malformed and too deep text both come back as a discarded value.
 */
#include "api/json.hpp"

namespace api {

bool json_depth_within_limit(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      // The character after a backslash is skipped, so the inner quote of "a\"[" does not end the
      // string and its bracket is not counted.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Counts first, then compares: 256 nested arrays pass and the 257th opening bracket fails.
      if (++depth > kMaxJsonDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

Json parse_json(std::string_view text) {
  if (!json_depth_within_limit(text)) return Json(Json::value_t::discarded);
  return Json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace api
