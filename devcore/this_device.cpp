/*
 * Builds this computer's MCP address from the device record, and decides registration by matching
 * that record against the signed-in account's email and device list.
 */
#include "this_device.hpp"

#include "account_record.hpp"

namespace devcore {

std::string mcp_url(const Json& device) {
  return "https://mcp.halvane.dev/d/" + device.value("device_id", "") + "/hlv_cap_" +
         device.value("token", "") + "/mcp";
}

bool registered_here(const Json& document) {
  const auto* account = signed_in_account(document);
  const auto& device = DevState::section(document, "device");
  // The null test comes first because the email comparison dereferences `account`.
  if (!account || device.value("account", "") != account->value("email", "")) return false;
  for (const auto& entry : account->value("devices", Json::array())) {
    if (entry.value("id", "") == device.value("device_id", "")) return true;
  }
  return false;
}

}  // namespace devcore
