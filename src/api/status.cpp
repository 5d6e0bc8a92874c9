#include "api/status.hpp"

#include "api/request.hpp"

namespace api {

std::expected<Status, ApiError> get_status() {
  return request_record<Status>("GET", "/v1/status", std::nullopt, 10);
}

std::expected<Json, ApiError> ack_notice(std::string_view kind) {
  return request_value("POST", "/v1/notice/ack", Json{{"kind", kind}}, kDefaultReadTimeoutSecs);
}

}  // namespace api
