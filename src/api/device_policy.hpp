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

// The policy that guards this computer's MCP address, and the log of the requests that reached
// it.
namespace api {

struct DevicePolicy {
  std::vector<std::string> ip_allowlist;  // IP addresses or CIDR networks; empty: no restriction
  std::optional<std::int64_t> capability_ttl_days;  // none: the address does not expire
  std::optional<std::string> capability_expires_at;

  static constexpr std::string_view kName = "DevicePolicy";
  static constexpr auto fields() {
    return std::tuple{field("ip_allowlist", &DevicePolicy::ip_allowlist),
                      field("capability_ttl_days", &DevicePolicy::capability_ttl_days),
                      field("capability_expires_at", &DevicePolicy::capability_expires_at)};
  }
  bool operator==(const DevicePolicy&) const = default;
};

struct AccessItem {
  std::int64_t id = 0;
  std::string at;
  std::string ip;
  std::optional<std::string> client;
  std::string http_method;
  std::optional<std::string> rpc_method;
  std::optional<std::string> tool;
  std::int64_t status = 0;
  std::optional<std::string> denied;  // the core's refusal code; none when served
  std::int64_t duration_ms = 0;

  static constexpr std::string_view kName = "AccessItem";
  static constexpr auto fields() {
    return std::tuple{field("id", &AccessItem::id),
                      field("at", &AccessItem::at),
                      field("ip", &AccessItem::ip),
                      field("client", &AccessItem::client),
                      field("http_method", &AccessItem::http_method),
                      field("rpc_method", &AccessItem::rpc_method),
                      field("tool", &AccessItem::tool),
                      field("status", &AccessItem::status),
                      field("denied", &AccessItem::denied),
                      field("duration_ms", &AccessItem::duration_ms)};
  }
  bool operator==(const AccessItem&) const = default;
};

struct KnownIp {
  std::string ip;
  std::string first_seen;
  std::string last_seen;
  std::int64_t hits = 0;

  static constexpr std::string_view kName = "KnownIp";
  static constexpr auto fields() {
    return std::tuple{field("ip", &KnownIp::ip), field("first_seen", &KnownIp::first_seen),
                      field("last_seen", &KnownIp::last_seen), field("hits", &KnownIp::hits)};
  }
  bool operator==(const KnownIp&) const = default;
};

struct Last24h {
  std::int64_t requests = 0;
  std::int64_t denied = 0;

  static constexpr std::string_view kName = "Last24h";
  static constexpr auto fields() {
    return std::tuple{field("requests", &Last24h::requests), field("denied", &Last24h::denied)};
  }
  bool operator==(const Last24h&) const = default;
};

struct AccessLog {
  std::vector<AccessItem> items;
  std::optional<std::int64_t> next_before;  // passed back as `before` for the following page
  std::optional<std::vector<KnownIp>> known_ips;
  std::optional<Last24h> last_24h;
  std::int64_t retention_days = 0;

  static constexpr std::string_view kName = "AccessLog";
  static constexpr auto fields() {
    return std::tuple{
        field("items", &AccessLog::items), field("next_before", &AccessLog::next_before),
        field("known_ips", &AccessLog::known_ips), field("last_24h", &AccessLog::last_24h),
        field("retention_days", &AccessLog::retention_days)};
  }
  bool operator==(const AccessLog&) const = default;
};

// Why the service refused a request through the address (`AccessItem::denied`).
enum class AccessRefusal : std::uint8_t {
  Expired,
  RateLimited,
  IpNotAllowed,
  AccountBanned,
  PayloadTooLarge,
  Other
};
AccessRefusal access_refusal_of(std::string_view denied);

// `method` ("GET" or "PUT") on /v1/device/policy with the body, if any.
std::expected<DevicePolicy, ApiError> device_policy(std::string_view method,
                                                    const std::optional<Json>& body);

// PUT /v1/device/policy with both members always present; the list goes unchanged.
std::expected<DevicePolicy, ApiError> set_device_policy(
    const std::vector<std::string>& ip_allowlist, std::optional<std::int64_t> capability_ttl_days);

// GET /v1/device/access-log?limit={limit}[&before={before}].
std::expected<AccessLog, ApiError> get_access_log(std::uint32_t limit,
                                                  std::optional<std::int64_t> before);

}  // namespace api
