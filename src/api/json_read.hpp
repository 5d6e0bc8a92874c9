#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "api/json.hpp"

namespace api {

// parse_json for text a user gave: the value, or the reader's description of what is wrong
// with the text (nesting past kMaxJsonDepth included), to show them.
std::expected<Json, std::string> read_json(std::string_view text);

}  // namespace api
