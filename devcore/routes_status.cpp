// The core's overall state: GET /v1/status and the acknowledgement of its notice. Other
// domains change the "status" section (sign-in, registration, binding, tunnel) and this file
// serves it whole over the defaults of a fresh core.
#include "routes.hpp"

namespace {

devcore::Json fresh_status() {
  return {{"runtime", "ready"},
          {"tunnel", "stopped"},
          {"last_message", nullptr},
          {"logged_in", false},
          {"auth_revision", 0},
          {"auth_message", nullptr},
          {"device_registered", false},
          {"server_state", "running"},
          {"runner_state", "running"},
          {"bind",
           {{"state", "not_bound"},
            {"attempt", 0},
            {"max_attempts", 3},
            {"next_retry_in_secs", nullptr},
            {"message", nullptr},
            {"kind", nullptr}}},
          {"notice", nullptr},
          {"tunnel_stop", nullptr},
          {"identity", {{"state", "none"}, {"outcome", nullptr}}}};
}

devcore::Json current_status(const devcore::Json& document) {
  auto status = fresh_status();
  status.update(devcore::DevState::section(document, "status"), true);
  return status;
}

}  // namespace

DEVCORE_ROUTES(status) {
  auto& state = routes.state;
  routes.get("/v1/status", [&state](const devcore::Call&) {
    return devcore::Reply::ok(state.read(current_status));
  });
  routes.post("/v1/notice/ack", [&state](const devcore::Call& call) {
    const auto kind = call.body_text("kind");
    if (!kind) return devcore::Reply::invalid_request("缺少通知类型");
    state.update([&](devcore::Json& document) {
      auto& status = devcore::DevState::section(document, "status");
      if (status.contains("notice") && status["notice"].is_object() &&
          status["notice"].value("kind", "") == *kind) {
        status["notice"] = nullptr;
      }
    });
    return devcore::Reply::done();
  });
}
