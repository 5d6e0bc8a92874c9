/*
 * Sends the device requests of the core's API, each with the default read time-out, and returns
 * either the decoded reply or the error. Two small helpers interpret text fields of the device
 * records.
 */
#include "api/devices.hpp"

#include "api/request.hpp"
#include "api/words.hpp"

namespace api {

ClientOs client_os_of(const DeviceItem& device) {
  // `client_os` is optional; an absent one matches none of the listed words and ends as `Other`.
  return word_of(
      device.client_os.value_or(""), ClientOs::Other,
      {{"macos", ClientOs::MacOs}, {"windows", ClientOs::Windows}, {"linux", ClientOs::Linux}});
}

// Any scope but "account", an unknown one included, counts as not per account.
bool address_per_account(const DeviceInfo& device) { return device.address_scope == "account"; }

std::expected<DeviceInfo, ApiError> get_device() {
  return request_record<DeviceInfo>("GET", "/v1/device", std::nullopt, kDefaultReadTimeoutSecs);
}

std::expected<BindReply, ApiError> bind_device() {
  return request_record<BindReply>("POST", "/v1/device/bind", std::nullopt,
                                   kDefaultReadTimeoutSecs);
}

std::expected<DeviceRegistered, ApiError> register_device(std::string_view name) {
  // The nested braces build an object with one key, not an array.
  return request_record<DeviceRegistered>("POST", "/v1/device/register", Json{{"name", name}},
                                          kDefaultReadTimeoutSecs);
}

std::expected<Rotated, ApiError> rotate_device_address() {
  return request_record<Rotated>("POST", "/v1/device/rotate", std::nullopt,
                                 kDefaultReadTimeoutSecs);
}

std::expected<std::vector<DeviceItem>, ApiError> list_devices() {
  return request_record<std::vector<DeviceItem>>("GET", "/v1/devices", std::nullopt,
                                                 kDefaultReadTimeoutSecs);
}

std::expected<Json, ApiError> delete_device(std::string_view id) {
  auto segment = path_segment(id);
  // An id that cannot form a path segment returns its error here, before any request is sent.
  if (!segment) return std::unexpected(std::move(segment.error()));
  return request_json("DELETE", "/v1/devices/" + *segment, std::nullopt, kDefaultReadTimeoutSecs);
}

}  // namespace api
