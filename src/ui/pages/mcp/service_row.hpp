#pragma once

#include <QWidget>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/mcp.hpp"
#include "ui/pages/mcp/tool_list_cache.hpp"

// One row of the MCP page: what the service is, its check badge, its actions, and under it the
// tool panel when it is expanded.
namespace halvane::ui::pages::mcp {

enum class BadgeKind : std::uint8_t {
  Waiting,
  Checking,
  Tools,
  Failed,
  // Needs a login, and this page's login of it is under way.
  LoginPending,
  NeedsLogin,
  Disabled,
};

struct PanelModel {
  std::optional<ToolState> state;
  bool oauth = false;
  // A login of some service is under way.
  bool login_pending = false;
  bool operator==(const PanelModel&) const = default;
};

struct ServiceRowModel {
  // Position on the shown page.
  std::size_t n = 0;
  api::McpProvider service;
  BadgeKind badge = BadgeKind::Waiting;
  std::size_t tool_count = 0;
  // The switch takes no click.
  bool switch_inert = false;
  bool busy = false;
  std::optional<PanelModel> panel;
  bool operator==(const ServiceRowModel&) const = default;
};

// What the page's state makes of one service on the shown page.
struct RowInputs {
  std::size_t enabled_count = 0;
  bool busy = false;
  std::optional<std::string> expanded_id;
  std::optional<std::string> login_id;
};
ServiceRowModel service_row_model(std::size_t n, const api::McpProvider& service,
                                  const std::optional<ToolState>& state, const RowInputs& inputs);

// What the row's controls do; each is handed the row's service as the model holds it.
struct RowActions {
  std::function<void(const api::McpProvider&)> copy;
  std::function<void(const api::McpProvider&, bool shown)> set_enabled;
  std::function<void(const api::McpProvider&)> edit;
  std::function<void(const api::McpProvider&)> remove;
  std::function<void(const std::string& id)> toggle_tools;
  std::function<void(const std::string& id)> login;
  std::function<void(const std::string& id)> logout;
  std::function<void(const std::string& id)> retry;
};

// "mcp-<n>" and, under it, the tool panel.
QWidget* render_service_row(const ServiceRowModel& model, const RowActions& actions);

// A tool's description, or its title when it has none, with white space runs as one space.
std::string tool_line_text(const api::ProviderTool& tool);

}  // namespace halvane::ui::pages::mcp
