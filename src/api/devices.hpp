#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/decode.hpp"
#include "api/error.hpp"
#include "api/json.hpp"
#include "api/status.hpp"

// This computer's registration and MCP address, and the account's computers. The MCP address is
// a credential: the records carry it as plain text and the views mask it.
namespace api {

// One project that one of the account's computers reports.
struct DeviceProject {
  std::string id;
  std::optional<std::string> name;

  static constexpr std::string_view kName = "DeviceProject";
  static constexpr auto fields() {
    return std::tuple{field("id", &DeviceProject::id), field("name", &DeviceProject::name)};
  }
  bool operator==(const DeviceProject&) const = default;
};

// One of the account's computers.
struct DeviceItem {
  std::string id;
  std::string name;
  bool online = false;
  std::optional<std::string> last_seen_at;
  std::string created_at;
  bool this_device = false;
  std::optional<std::vector<std::string>> ip_allowlist;
  std::optional<std::int64_t> capability_ttl_days;
  std::optional<std::string> capability_expires_at;
  std::optional<std::string> client_os;
  bool possible_duplicate = false;
  std::optional<std::string> duplicate_of;
  bool projects_announced = false;
  std::vector<DeviceProject> projects;
  std::optional<std::int64_t> projects_total;
  std::optional<std::string> route_tag;

  static constexpr std::string_view kName = "DeviceItem";
  static constexpr auto fields() {
    return std::tuple{field("id", &DeviceItem::id),
                      field("name", &DeviceItem::name),
                      field("online", &DeviceItem::online),
                      field("last_seen_at", &DeviceItem::last_seen_at),
                      field("created_at", &DeviceItem::created_at),
                      field("this_device", &DeviceItem::this_device),
                      field("ip_allowlist", &DeviceItem::ip_allowlist),
                      field("capability_ttl_days", &DeviceItem::capability_ttl_days),
                      field("capability_expires_at", &DeviceItem::capability_expires_at),
                      field("client_os", &DeviceItem::client_os),
                      field("possible_duplicate", &DeviceItem::possible_duplicate),
                      field("duplicate_of", &DeviceItem::duplicate_of),
                      field("projects_announced", &DeviceItem::projects_announced),
                      field("projects", &DeviceItem::projects),
                      field("projects_total", &DeviceItem::projects_total),
                      field("route_tag", &DeviceItem::route_tag)};
  }
  bool operator==(const DeviceItem&) const = default;
};

struct DeviceInfo {
  std::optional<std::string> device_id;
  std::optional<std::string> mcp_url;
  // "account": the address outlives this computer's deletion; anything else: it does not.
  std::optional<std::string> address_scope;
  bool can_reset_address = true;
  std::optional<bool> account_address_supported;

  static constexpr std::string_view kName = "DeviceInfo";
  static constexpr auto fields() {
    return std::tuple{field("device_id", &DeviceInfo::device_id),
                      field("mcp_url", &DeviceInfo::mcp_url),
                      field("address_scope", &DeviceInfo::address_scope),
                      field("can_reset_address", &DeviceInfo::can_reset_address),
                      field("account_address_supported", &DeviceInfo::account_address_supported)};
  }
  bool operator==(const DeviceInfo&) const = default;
};

enum class ClientOs : std::uint8_t { MacOs, Windows, Linux, Other };
ClientOs client_os_of(const DeviceItem& device);

// The address outlives this computer's deletion.
bool address_per_account(const DeviceInfo& device);

struct BindReply {
  std::string state;
  BindStatus bind;

  static constexpr std::string_view kName = "BindReply";
  static constexpr auto fields() {
    return std::tuple{field("state", &BindReply::state), field("bind", &BindReply::bind)};
  }
  bool operator==(const BindReply&) const = default;
};

struct DeviceRegistered {
  std::string device_id;
  std::optional<std::string> mcp_url;
  std::optional<std::string> capability;
  bool rebound = false;  // bound again to its earlier entry, taking no new place
  bool address_changed = false;
  std::optional<std::string> device_name;

  static constexpr std::string_view kName = "DeviceRegistered";
  static constexpr auto fields() {
    return std::tuple{field("device_id", &DeviceRegistered::device_id),
                      field("mcp_url", &DeviceRegistered::mcp_url),
                      field("capability", &DeviceRegistered::capability),
                      field("rebound", &DeviceRegistered::rebound),
                      field("address_changed", &DeviceRegistered::address_changed),
                      field("device_name", &DeviceRegistered::device_name)};
  }
  bool operator==(const DeviceRegistered&) const = default;
};

struct Rotated {
  std::string device_id;
  std::string mcp_url;
  std::optional<std::string> expires_at;

  static constexpr std::string_view kName = "Rotated";
  static constexpr auto fields() {
    return std::tuple{field("device_id", &Rotated::device_id), field("mcp_url", &Rotated::mcp_url),
                      field("expires_at", &Rotated::expires_at)};
  }
  bool operator==(const Rotated&) const = default;
};

// GET /v1/device.
std::expected<DeviceInfo, ApiError> get_device();

// POST /v1/device/bind: establish again whether this computer is registered to the account.
std::expected<BindReply, ApiError> bind_device();

// POST /v1/device/register {"name"}: the name goes unchanged.
std::expected<DeviceRegistered, ApiError> register_device(std::string_view name);

// POST /v1/device/rotate: the old address stops working at once.
std::expected<Rotated, ApiError> rotate_device_address();

// GET /v1/devices: a JSON array of the account's computers.
std::expected<std::vector<DeviceItem>, ApiError> list_devices();

// DELETE /v1/devices/{id}.
std::expected<Json, ApiError> delete_device(std::string_view id);

}  // namespace api
