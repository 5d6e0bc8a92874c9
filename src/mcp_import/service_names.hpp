#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Service ids made from what a configuration gives: a name, or the command that starts the
// server.
namespace mcp_import {

// The longest service id made here, in characters.
inline constexpr std::size_t kMaxIdChars = 64;
// The longest service name taken from a configuration, in bytes.
inline constexpr std::size_t kMaxNameBytes = 128;

// Lower-case ASCII letters, digits, "." and "_" kept; white space and "-", "/", ":", "@", "\"
// become one "-"; everything else dropped; no "-" or "." at either end; at most 64 characters.
// May be empty ("中文" gives nothing).
std::string server_id_from_name(std::string_view text);

// The id of the package a launcher such as npx or docker runs, or of the command itself:
// "npx -y @scope/server-github" gives "server-github". Never empty ("server" at worst).
std::string server_name_from_command(std::string_view command,
                                     const std::vector<std::string>& args);

}  // namespace mcp_import
