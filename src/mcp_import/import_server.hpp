#pragma once

#include <string_view>

#include "api/json.hpp"
#include "mcp_import/import_entry.hpp"

namespace mcp_import {

// One server of a configuration: `key` is the name it stood under (a map key, an array
// element's name, or empty) and `value` its object (anything else reads as an empty object).
// Local commands are looked up on PATH; what cannot be carried over is dropped with a warning,
// and what the core cannot serve gives the entry an error. The id is not yet unique.
McpImportEntry parse_import_server(std::string_view key, const api::Json& value);

}  // namespace mcp_import
