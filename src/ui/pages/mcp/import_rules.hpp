#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "api/mcp.hpp"
#include "mcp_import/import_entry.hpp"

// The import modal's choices that need no widget: which rows are ticked, whether the ticked
// ones fit the limit of enabled services, and the report of failed saves.
namespace halvane::ui::pages::mcp {

// The user's explicit ticks, by entry id; they outlive re-parses.
using ImportTicks = std::map<std::string, bool>;

// An entry whose id a configured service has: importing it overwrites that service.
bool is_existing(const mcp_import::McpImportEntry& entry,
                 const std::vector<api::McpProvider>& services);

// Never an entry with an error; else the user's tick; else new entries are ticked and existing
// ones not.
bool is_checked(const mcp_import::McpImportEntry& entry, const ImportTicks& ticks,
                const std::vector<api::McpProvider>& services);

// The ticked entries, in entry order.
std::vector<mcp_import::McpImportEntry> checked_entries(
    const mcp_import::ImportResult& result, const ImportTicks& ticks,
    const std::vector<api::McpProvider>& services);

// The message when the enabled services kept plus the enabled ticked entries exceed the limit;
// a ticked entry replacing an enabled service counts once.
std::optional<std::string> import_limit_message(const mcp_import::ImportResult& result,
                                                const ImportTicks& ticks,
                                                const std::vector<api::McpProvider>& services);

// How one entry's save ended.
struct ImportSaved {
  std::string id;
  std::optional<std::string> error;
  bool operator==(const ImportSaved&) const = default;
};

// "n 个导入失败（其余 m 个已导入）：" and a line "id：message" per failure; none without
// failures.
std::optional<std::string> import_failure_text(const std::vector<ImportSaved>& saved);

// Saves the entries one after another; a failure does not stop the others. A remote address is
// probed first: it logs in with OAuth only when the probe says so.
std::vector<ImportSaved> save_imported_servers(
    const std::vector<mcp_import::McpImportEntry>& entries);

}  // namespace halvane::ui::pages::mcp
