#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "api/devices.hpp"
#include "api/diagnostics.hpp"
#include "api/error.hpp"
#include "api/json.hpp"
#include "ui/state/device_list_event.hpp"
#include "ui/state/toast.hpp"

// What the reply to a confirmed action changes, as plain values the view applies in order:
// the toast, the view's error text (set only when present; a success leaves it alone) and the
// follow-up requests. The values the user confirmed are kept from the click, so a reply can
// never speak of a row the list has since moved.
namespace halvane::ui::state {

struct ToastLine {
  std::string text;
  ToastKind kind = ToastKind::Info;
  bool operator==(const ToastLine&) const = default;
};

// Reset of the MCP address (POST /v1/device/rotate).
struct AddressResetOutcome {
  std::optional<std::string> error;
  // On success: the new address, and its expiry replacing the old one (none when the core
  // gave none).
  std::optional<std::string> url;
  std::optional<std::string> expiry;
  std::optional<ToastLine> toast;
};
AddressResetOutcome address_reset_outcome(const std::expected<api::Rotated, api::ApiError>& reply);

// Reconnecting this computer registers it again under this fixed name, never the one typed in
// the first-run step.
inline constexpr std::string_view kReconnectName = "我的电脑";
struct ReconnectOutcome {
  std::optional<std::string> error;
  // Into the address box, when the reply carried an address.
  std::optional<std::string> url;
  std::optional<ToastLine> toast;
  // In this order: the Store's status, the section's device read, the computer list.
  bool refresh_status = false;
  bool load_device = false;
  bool reload_devices = false;
};
ReconnectOutcome reconnect_outcome(
    const std::expected<api::DeviceRegistered, api::ApiError>& reply);

// Deleting a computer of the account (DELETE /v1/devices/{id}); kept from the row.
struct DeviceDeletion {
  std::string id;
  std::string name;
  bool this_device = false;
};
struct DeviceDeleteOutcome {
  std::optional<ToastLine> toast;
  std::optional<std::string> error;
  // The Store's status, then its account.
  bool refresh_status_and_account = false;
  // Always: the list shows what the core now holds.
  bool reload = true;
  std::optional<DeviceListEvent> event;
};
DeviceDeleteOutcome device_delete_outcome(const DeviceDeletion& kept,
                                          const std::expected<api::Json, api::ApiError>& reply);

// Deleting an MCP service (DELETE /v1/mcp/providers/{id}).
struct McpDeleteOutcome {
  std::optional<ToastLine> toast;
  std::optional<std::string> error;
  // The open details belonged to the deleted service.
  bool collapse = false;
  // Forget the service's cached tools, then read the list again.
  bool forget_tools = false;
  bool reload = false;
};
McpDeleteOutcome mcp_delete_outcome(std::string_view id, const std::optional<std::string>& expanded,
                                    const std::expected<api::Json, api::ApiError>& reply);

// Removing a project (POST /v1/projects/remove); kept from the row.
struct ProjectRemoval {
  std::string id;
  std::string name;
};
struct ProjectRemoveOutcome {
  std::optional<ToastLine> toast;
  std::optional<std::string> error;
  // The open side panel was the removed project's.
  bool close_panel = false;
  bool reload_list = false;
};
ProjectRemoveOutcome project_remove_outcome(const ProjectRemoval& kept,
                                            const std::optional<std::string>& open_panel,
                                            const std::expected<api::Json, api::ApiError>& reply);

// Repairing the background service (POST /v1/runtime/repair).
struct RepairOutcome {
  ToastLine toast;
  // Failed or not: the diagnostics are read again, then the Store's status.
  bool reload_diagnostics = true;
  bool refresh_status = true;
};
RepairOutcome repair_outcome(const std::expected<api::Json, api::ApiError>& reply);

// The diagnostics to show after the reload that follows a repair; a failed read keeps the
// previous ones, without a word.
std::optional<api::Diagnostics> diagnostics_after_reload(
    std::optional<api::Diagnostics> previous, std::expected<api::Diagnostics, api::ApiError> reply);

}  // namespace halvane::ui::state
