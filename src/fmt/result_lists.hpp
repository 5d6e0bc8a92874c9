#pragma once

#include <optional>

#include "api/activity.hpp"
#include "fmt/call_parts.hpp"

namespace fmt {

// The one list a result carries: commits, windows (large ones first), displays, interface
// elements, projects or a screenshot; none when the result has none of them. Every element is
// listed.
std::optional<ItemList> format_result_lists(const api::CallEvent& call);

}  // namespace fmt
