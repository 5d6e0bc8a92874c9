/*
 * Decides which entries of a parsed import get saved, warns when they would push the enabled
 * services past the limit, saves them and words the failures. The choice rests on one rule,
 * is_checked; checked_entries filters by it, and the limit message counts that same filtered list,
 * so what is counted is what is ticked. The selection and message functions work from their
 * arguments alone. Saving yields one ImportSaved per entry, and import_failure_text turns that
 * list into a report.
 */
#include "ui/pages/mcp/import_rules.hpp"

#include <algorithm>

#include "ui/pages/mcp/services.hpp"

namespace halvane::ui::pages::mcp {

using mcp_import::McpImportEntry;

bool is_existing(const McpImportEntry& entry, const std::vector<api::McpProvider>& services) {
  return std::ranges::any_of(services, [&](const auto& s) { return s.id == entry.id; });
}

bool is_checked(const McpImportEntry& entry, const ImportTicks& ticks,
                const std::vector<api::McpProvider>& services) {
  // Tested before the ticks because those outlive a re-parse: an id ticked earlier stays out once
  // its entry has an error.
  if (entry.error) return false;
  if (const auto tick = ticks.find(entry.id); tick != ticks.end()) return tick->second;
  return !is_existing(entry, services);
}

std::vector<McpImportEntry> checked_entries(const mcp_import::ImportResult& result,
                                            const ImportTicks& ticks,
                                            const std::vector<api::McpProvider>& services) {
  std::vector<McpImportEntry> out;
  if (!result) return out;
  std::ranges::copy_if(*result, std::back_inserter(out),
                       [&](const auto& e) { return is_checked(e, ticks, services); });
  return out;
}

std::optional<std::string> import_limit_message(const mcp_import::ImportResult& result,
                                                const ImportTicks& ticks,
                                                const std::vector<api::McpProvider>& services) {
  const auto ticked = checked_entries(result, ticks, services);
  const auto replaced = [&](const api::McpProvider& s) {
    return std::ranges::any_of(ticked, [&](const auto& e) { return e.id == s.id; });
  };
  // A service that a ticked entry overwrites is left out here, whatever its state, and counts
  // again below only if the entry is enabled. With 31 enabled services, one overwritten by an
  // enabled entry, and one new enabled entry, kept is 30, added is 2 and the total 32.
  const auto kept =
      std::ranges::count_if(services, [&](const auto& s) { return is_enabled(s) && !replaced(s); });
  const auto added = std::ranges::count_if(ticked, &McpImportEntry::enabled);
  const std::size_t total = std::size_t(kept + added);
  if (total <= kEnabledLimit) return std::nullopt;
  return "导入后会有 " + std::to_string(total) + " 个服务同时启用，超过上限 " +
         std::to_string(kEnabledLimit) + "。请先取消勾选几个，或停用已有的服务。";
}

std::optional<std::string> import_failure_text(const std::vector<ImportSaved>& saved) {
  const auto failed =
      std::ranges::count_if(saved, [](const auto& s) { return s.error.has_value(); });
  if (failed == 0) return std::nullopt;
  // For 5 saves with 2 errors this says 2 failed and 3 imported.
  std::string text = std::to_string(failed) + " 个导入失败（其余 " +
                     std::to_string(std::ptrdiff_t(saved.size()) - failed) + " 个已导入）：";
  for (const auto& s : saved) {
    if (s.error) text += "\n" + s.id + "：" + *s.error;
  }
  return text;
}

namespace {

std::optional<std::string> save_local(const McpImportEntry& entry) {
  api::McpProvider service;
  service.id = entry.id;
  service.name = entry.name;
  service.executable = entry.executable;
  service.args = entry.args;
  service.cwd = entry.cwd;
  service.enabled = entry.enabled;
  api::KeptValues env;
  // Names go into the service and values travel apart in env; an empty value is passed on too,
  // unlike an empty header in save_remote.
  for (const auto& [name, value] : entry.env) {
    service.env_keys.push_back(name);
    env.insert_or_assign(name, value);
  }
  auto saved = api::save_mcp_provider(service, entry.enabled, env);
  return saved ? std::nullopt : std::optional(saved.error().message);
}

// Needs entry.remote to be set; save_imported_servers picks this path just for such entries.
std::optional<std::string> save_remote(const McpImportEntry& entry) {
  api::TextMap headers;
  for (const auto& [name, value] : entry.remote->headers) {
    if (!value.empty()) headers.insert_or_assign(name, value);
  }
  // Probes with the headers that will be saved. A failed probe counts as no OAuth, so the save
  // still goes ahead, with kAuthNone.
  const auto probe = api::probe_remote_mcp(entry.remote->url, headers);
  const bool oauth = probe && probe->probe_kind() == api::ProbeKind::OAuth;
  api::RemoteSave service;
  service.id = entry.id;
  service.name = entry.name;
  service.url = entry.remote->url;
  service.enabled = entry.enabled;
  for (auto& [name, value] : headers) service.headers.emplace(name, value);
  service.auth = std::string(oauth ? api::kAuthOAuth : api::kAuthNone);
  auto saved = api::save_remote_mcp(service);
  return saved ? std::nullopt : std::optional(saved.error().message);
}

}  // namespace

std::vector<ImportSaved> save_imported_servers(const std::vector<McpImportEntry>& entries) {
  std::vector<ImportSaved> out;
  for (const auto& entry : entries) {
    out.push_back({entry.id, entry.remote ? save_remote(entry) : save_local(entry)});
  }
  return out;
}

}  // namespace halvane::ui::pages::mcp
