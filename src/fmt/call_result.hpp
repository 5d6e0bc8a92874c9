#pragma once

#include <optional>
#include <vector>

#include "api/activity.hpp"
#include "api/json.hpp"
#include "fmt/call_parts.hpp"

namespace fmt {

// The object that a call's result rows and lists come from: its "output" member when that is an
// object, else the whole result; none when the result is missing or is no JSON object.
std::optional<api::Json> result_object(const api::CallEvent& call);

// Labelled rows of the well-known result fields with their status words; fields that the call
// shows elsewhere, or that say nothing in its state, make no row.
std::vector<FieldRow> format_call_result(const api::CallEvent& call);

}  // namespace fmt
