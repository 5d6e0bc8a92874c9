// Pausing and resuming remote access (the tunnel of the status reads "paused" until the user
// resumes, across restarts too), and preparing or repairing the background service.
#include <chrono>
#include <thread>

#include "routes.hpp"

namespace {

using devcore::Call;
using devcore::DevState;
using devcore::Json;
using devcore::Reply;

// Repairing takes a moment in the real core; long enough here to show a busy state.
constexpr auto kRepairTime = std::chrono::milliseconds(800);

void set_runtime_ready(Json& document) {
  auto& status = DevState::section(document, "status");
  status["runtime"] = "ready";
  status["server_state"] = "running";
  status["runner_state"] = "running";
}

}  // namespace

DEVCORE_ROUTES(remote_access) {
  auto& state = routes.state;
  routes.post("/v1/remote/pause", [&state](const Call&) {
    state.update(
        [](Json& document) { DevState::section(document, "status")["tunnel"] = "paused"; });
    devcore::dev_log("remote access paused");
    return Reply::done();
  });
  routes.post("/v1/remote/resume", [&state](const Call&) {
    state.update([](Json& document) {
      auto& status = DevState::section(document, "status");
      status["tunnel"] = status.value("device_registered", false) ? "online" : "stopped";
    });
    devcore::dev_log("remote access resumed");
    return Reply::done();
  });
  routes.post("/v1/runtime/ensure", [&state](const Call&) {
    state.update(set_runtime_ready);
    return Reply::done();
  });
  routes.post("/v1/runtime/repair", [&state](const Call&) {
    std::this_thread::sleep_for(kRepairTime);
    state.update(set_runtime_ready);
    devcore::dev_log("background service repaired");
    return Reply::done();
  });
}
