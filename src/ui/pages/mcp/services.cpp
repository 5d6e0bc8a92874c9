/*
 * Derives texts, counts and a JSON configuration from the service list and the check results. The
 * functions keep no state and change none of their inputs, so they can be called in any order.
 * is_enabled() is the single rule for an unset flag, and enabled_count() and through it the
 * summary build on it.
 */
#include "ui/pages/mcp/services.hpp"

#include <algorithm>

#include "text/masking.hpp"
#include "text/search_terms.hpp"

namespace halvane::ui::pages::mcp {

bool is_enabled(const api::McpProvider& service) { return service.enabled.value_or(true); }

std::size_t enabled_count(const std::vector<api::McpProvider>& services) {
  return std::size_t(std::ranges::count_if(services, is_enabled));
}

std::string display_name(const api::McpProvider& service) {
  return service.name.empty() ? service.id : service.name;
}

std::string path_text(const api::McpProvider& service) {
  if (service.remote) return text::mask_secrets(service.remote->url);
  std::string out = service.executable;
  if (!service.args.empty()) out += ' ';
  for (std::size_t i = 0; i < service.args.size(); ++i) {
    if (i > 0) out += ' ';
    out += service.args[i];
  }
  // Masking runs on the joined line, so it sees an option together with the argument that follows
  // it.
  return text::mask_secrets(out);
}

bool provider_matches_query(const std::vector<std::string>& terms,
                            const api::McpProvider& service) {
  const std::string& source = service.remote ? service.remote->url : service.executable;
  // The line breaks keep the end of one field and the start of the next from reading as one word.
  return text::matches_terms(terms, service.id + "\n" + service.name + "\n" + source);
}

std::string summary_text(const std::optional<std::vector<api::McpProvider>>& services,
                         const std::vector<std::optional<ToolState>>& states) {
  if (!services) return "服务";
  std::size_t tools = 0, with_tools = 0, failed = 0, needs_login = 0;
  for (const auto& state : states) {
    // A service without a result yet adds to no count, and neither does one still being checked.
    if (!state) continue;
    if (const auto* list = std::get_if<tool_state::Tools>(&*state)) {
      ++with_tools;
      tools += list->tools.size();
    }
    failed += std::holds_alternative<tool_state::Failed>(*state);
    needs_login += std::holds_alternative<tool_state::NeedsLogin>(*state);
  }
  std::string out = "共 " + std::to_string(services->size()) + " 个 · 已启用 " +
                    std::to_string(enabled_count(*services)) + " / " +
                    std::to_string(kEnabledLimit);
  // Tests the services that answered, not the tools: a tool list of 3, an empty one and a failure
  // give "共 3 个工具 · 1 个无法连接", and a single empty list still gives "共 0 个工具".
  if (with_tools > 0) out += " · 共 " + std::to_string(tools) + " 个工具";
  if (failed > 0) out += " · " + std::to_string(failed) + " 个无法连接";
  if (needs_login > 0) out += " · " + std::to_string(needs_login) + " 个需要登录";
  return out;
}

api::Json blank_env_object(const std::vector<std::string>& names) {
  api::Json object = api::Json::object();
  for (const auto& name : names) {
    if (!object.contains(name)) object[name] = "";
  }
  return object;
}

std::string json_config(const api::McpProvider& service) {
  api::Json server = api::Json::object();
  if (service.remote) {
    server["url"] = service.remote->url;
    // Headers, like cwd and env below, are left out when there are none, whereas a local service
    // has its args written even as an empty array.
    if (!service.remote->headers.empty()) {
      server["headers"] = blank_env_object(service.remote->headers);
    }
  } else {
    server["command"] = service.executable;
    server["args"] = api::Json::array();
    for (const auto& arg : service.args) server["args"].push_back(arg);
    if (service.cwd) server["cwd"] = *service.cwd;
    if (!service.env_keys.empty()) server["env"] = blank_env_object(service.env_keys);
  }
  api::Json servers = api::Json::object();
  servers[service.id] = std::move(server);
  api::Json config = api::Json::object();
  config["mcpServers"] = std::move(servers);
  // Text that is not valid UTF-8 gets replacement characters; the default handler would throw.
  // Non-ASCII text is written as it is, not escaped.
  return config.dump(2, ' ', false, api::Json::error_handler_t::replace);
}

}  // namespace halvane::ui::pages::mcp
