#pragma once

#include <string>
#include <utility>
#include <vector>

#include "api/json.hpp"

namespace text {

// The display text of one JSON value: "—" for null and the empty string, "是"/"否" for booleans,
// numbers as JSON writes them, "(已隐藏)" for a string that carries a credential, compact JSON
// for arrays and objects ("…" for one nested deeper than JSON from outside may be).
std::string json_value_text(const api::Json& value);

struct JsonRow {
  std::string path;  // "a.b", "c[0].d"
  std::string text;

  bool operator==(const JsonRow&) const = default;
};

// A JSON document as labelled rows, one per scalar; an array of scalars is one row with its
// texts joined by ", ". Rows without a path (a scalar at the top) are dropped. An array or object
// nested deeper than JSON from outside may be is one row "…".
std::vector<JsonRow> flatten_json_rows(const api::Json& value);

}  // namespace text
