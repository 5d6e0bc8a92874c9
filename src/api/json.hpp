#pragma once

#include <nlohmann/json.hpp>

namespace api {

// Replies keep the order of their members; a key that a reply repeats keeps its later value at
// the place where it first appeared.
using Json = nlohmann::ordered_json;

}  // namespace api
