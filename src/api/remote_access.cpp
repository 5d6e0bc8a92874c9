/*
 * Sends four POST requests without a body and hands back the core's Json or the error.
 */
#include "api/remote_access.hpp"

#include "api/request.hpp"

namespace api {
namespace {

// Only repair_runtime waits this long; the other calls keep the default, so a stuck core is
// noticed sooner there.
constexpr std::uint64_t kRepairTimeoutSecs = 120;

}  // namespace

std::expected<Json, ApiError> pause_remote() {
  return request_json("POST", "/v1/remote/pause", std::nullopt, kDefaultReadTimeoutSecs);
}

std::expected<Json, ApiError> resume_remote() {
  return request_json("POST", "/v1/remote/resume", std::nullopt, kDefaultReadTimeoutSecs);
}

std::expected<Json, ApiError> ensure_runtime() {
  return request_json("POST", "/v1/runtime/ensure", std::nullopt, kDefaultReadTimeoutSecs);
}

std::expected<Json, ApiError> repair_runtime() {
  return request_json("POST", "/v1/runtime/repair", std::nullopt, kRepairTimeoutSecs);
}

}  // namespace api
