/*
 * Parses text a user gave and turns the parser's exception into an error text; nesting is checked
 * first because the parser sets no depth limit itself.
 */
#include "api/json_read.hpp"

namespace api {

std::expected<Json, std::string> read_json(std::string_view text) {
  if (!json_depth_within_limit(text)) {
    return std::unexpected("嵌套超过 " + std::to_string(kMaxJsonDepth) + " 层");
  }
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

}  // namespace api
