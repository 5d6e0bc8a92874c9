/*
 * Turns policy and access-log calls into requests on the core's API and decodes the replies into
 * records. Reading and replacing the policy share `device_policy`, since both are answered with
 * the same record.
 */
#include "api/device_policy.hpp"

#include "api/request.hpp"
#include "api/words.hpp"

namespace api {

AccessRefusal access_refusal_of(std::string_view denied) {
  return word_of(denied, AccessRefusal::Other,
                 {{"expired", AccessRefusal::Expired},
                  {"rate_limited", AccessRefusal::RateLimited},
                  {"ip_not_allowed", AccessRefusal::IpNotAllowed},
                  {"account_banned", AccessRefusal::AccountBanned},
                  {"payload_too_large", AccessRefusal::PayloadTooLarge}});
}

std::expected<DevicePolicy, ApiError> device_policy(std::string_view method,
                                                    const std::optional<Json>& body) {
  return request_record<DevicePolicy>(method, "/v1/device/policy", body, kDefaultReadTimeoutSecs);
}

std::expected<DevicePolicy, ApiError> set_device_policy(
    const std::vector<std::string>& ip_allowlist, std::optional<std::int64_t> capability_ttl_days) {
  Json body = Json::object();
  // Set before the loop so that an empty list is sent as [], not left out.
  body["ip_allowlist"] = Json::array();
  for (const auto& entry : ip_allowlist) body["ip_allowlist"].push_back(entry);
  // No lifetime is sent as an explicit null, which `DevicePolicy` reads back as an address that
  // does not expire.
  body["capability_ttl_days"] = capability_ttl_days ? Json(*capability_ttl_days) : Json(nullptr);
  return device_policy("PUT", body);
}

std::expected<AccessLog, ApiError> get_access_log(std::uint32_t limit,
                                                  std::optional<std::int64_t> before) {
  std::string path = "/v1/device/access-log?limit=" + std::to_string(limit);
  // Left out for the first page; later pages pass the previous reply's `next_before`.
  if (before) path += "&before=" + std::to_string(*before);
  return request_record<AccessLog>("GET", path, std::nullopt, kDefaultReadTimeoutSecs);
}

}  // namespace api
