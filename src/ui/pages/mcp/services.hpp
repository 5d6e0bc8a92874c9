#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "api/json.hpp"
#include "api/mcp.hpp"
#include "ui/pages/mcp/tool_list_cache.hpp"

// What the MCP page derives from the service list: the enabled count and its limit, names and
// paths as shown, the search, the summary line and the configuration copied for other clients.
namespace halvane::ui::pages::mcp {

// At most this many services may be enabled at once.
inline constexpr std::size_t kEnabledLimit = 32;
inline constexpr std::size_t kRowsPerPage = 10;

// A service whose `enabled` is unset counts as enabled.
bool is_enabled(const api::McpProvider& service);
std::size_t enabled_count(const std::vector<api::McpProvider>& services);

// The name, or the id when the name is empty.
std::string display_name(const api::McpProvider& service);
// A remote service's address; a local command with its arguments; credentials in either hidden.
std::string path_text(const api::McpProvider& service);

// `terms` from text::search_terms; the id, name and address or command are searched, never the
// arguments.
bool provider_matches_query(const std::vector<std::string>& terms, const api::McpProvider& service);

// The list card's title: "服务" before the list arrives, else the counts, the tools and the
// troubles found by the checks of the enabled services (`states`, one per enabled service).
std::string summary_text(const std::optional<std::vector<api::McpProvider>>& services,
                         const std::vector<std::optional<ToolState>>& states);

// An object of the names in their order, each with the empty text; a repeated name keeps its
// first place. It stands in for the values that the core never returns.
api::Json blank_env_object(const std::vector<std::string>& names);

// The service as an "mcpServers" configuration of other MCP clients, pretty-printed, with every
// variable and header value left empty.
std::string json_config(const api::McpProvider& service);

}  // namespace halvane::ui::pages::mcp
