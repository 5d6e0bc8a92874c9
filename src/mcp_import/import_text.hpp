#pragma once

#include <string_view>
#include <vector>

#include "mcp_import/import_entry.hpp"

namespace mcp_import {

// The MCP servers of configuration text from another client: a JSON configuration (Markdown
// fence, comments and trailing commas tolerated) or a launch command line. The ids come out
// unique; the message says why a text cannot be read at all.
ImportResult parse_import_text(std::string_view text);

// Gives every repeated id a "-n" suffix that no other entry has or had.
void make_ids_unique(std::vector<McpImportEntry>& entries);

}  // namespace mcp_import
