#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace mcp_import {

// The executable a command names, or the message that tells the user why there is none. The
// command is trimmed; an absolute path must name an existing regular file (links followed), a
// relative one is refused, and a bare name is looked up in the absolute folders of `path_list`
// (the PATH variable when none is given) for an executable regular file. Empty and relative
// PATH entries are skipped, so nothing is ever found in the current folder.
std::expected<std::string, std::string> find_on_path(
    std::string_view command, std::optional<std::string_view> path_list = std::nullopt);

}  // namespace mcp_import
