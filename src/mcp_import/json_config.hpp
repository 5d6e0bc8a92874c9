#pragma once

#include <string>
#include <string_view>

#include "mcp_import/import_entry.hpp"

// Configuration text in JSON, as the clients write it: with comments and trailing commas, the
// servers under one of the clients' container keys, in an array, or a single server object.
namespace mcp_import {

// The text without "//" and "/* */" comments and without commas that only a closing bracket or
// brace follows (comments between them included); strings are left as they are.
std::string without_comments_and_trailing_commas(std::string_view text);

// The servers of a JSON text in their order (ids not yet unique), or the message for the user.
ImportResult read_json_config(std::string_view text);

}  // namespace mcp_import
