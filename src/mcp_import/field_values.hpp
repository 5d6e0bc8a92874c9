#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Values as configurations and READMEs write them.
namespace mcp_import {

// A value the user is meant to replace: empty after trimming, holding "${", written as "<…>", or
// holding (in ASCII lower case) one of the words samples use, such as "your", "xxx", "changeme",
// "example", "todo" or "填".
bool looks_like_placeholder(std::string_view value);

// "Name: value" split at the first ":", both sides trimmed; none without a ":".
std::optional<std::pair<std::string, std::string>> split_header_line(std::string_view line);

}  // namespace mcp_import
