#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "api/activity.hpp"
#include "api/json.hpp"
#include "fmt/call_parts.hpp"

namespace fmt {

// The readable form of a call's arguments; none when `args` is not a JSON object.
// "call_runtime_tool" is shown as the tool it runs, with that tool's arguments.
std::optional<CallArgs> format_call_args(const api::CallEvent& call);

// One search query (a text, or an object with a pattern or query); none for other values.
std::optional<ListItem> format_search_args(const api::Json& query);

// "整个文件", "前 {} 行", "从第 {} 行起" or "第 {}–{} 行"; a start or limit of 0 counts as none.
std::string format_line_range(bool has_start, bool has_limit, double start, double limit);

// The lines from the first to the last that is not blank, both included; 0 when all are blank.
std::size_t script_line_count(std::string_view script);

}  // namespace fmt
