#pragma once

#include <string>

#include "api/device_policy.hpp"
#include "text/tone.hpp"

// The cells of one request through the MCP address, as the access log shows them.
namespace text {

struct AccessResult {
  std::string label;
  Tone tone = Tone::Ok;
  bool operator==(const AccessResult&) const = default;
};
// The refusal's reason when the service refused the request (an unknown key as received),
// otherwise the HTTP status, 503 read as the computer being offline.
AccessResult access_result(const api::AccessItem& item);

// The tool, else the RPC method, else the HTTP method.
std::string access_call(const api::AccessItem& item);

}  // namespace text
