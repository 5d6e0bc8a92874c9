// What assistants may do: the command permission (allowed unless the user forbids it) and the
// computer-control level 0 (off) to 3. Each setter answers with the value it stored.
#include "routes.hpp"

namespace {

using devcore::Call;
using devcore::DevState;
using devcore::Json;
using devcore::Reply;

// Inclusive bound for the check in the PUT handler. The error message there spells the range out
// by hand, so the two change together.
constexpr std::int64_t kHighestLevel = 3;

bool allow_commands(const Json& document) {
  return DevState::section(document, "policy").value("allow_commands", true);
}

std::int64_t computer_level(const Json& document) {
  return DevState::section(document, "computer").value("level", std::int64_t{0});
}

}  // namespace

DEVCORE_ROUTES(permissions) {
  auto& state = routes.state;
  routes.get("/v1/policy", [&state](const Call&) {
    return Reply::ok({{"allow_commands", state.read(allow_commands)}});
  });
  routes.put("/v1/policy", [&state](const Call& call) {
    const auto allow = call.body_bool("allow_commands");
    // Tests whether a boolean was sent, not its value: a sent false passes and is stored.
    if (!allow) return Reply::invalid_request("allow_commands 必须是 true 或 false");
    state.update(
        [&](Json& document) { DevState::section(document, "policy")["allow_commands"] = *allow; });
    // Goes through the same reader as GET, after the update has returned, so a write by another
    // request in between can show up in this answer.
    return Reply::ok({{"allow_commands", state.read(allow_commands)}});
  });

  routes.get("/v1/computer", [&state](const Call&) {
    return Reply::ok({{"level", state.read(computer_level)}});
  });
  routes.put("/v1/computer", [&state](const Call& call) {
    const auto& given = call.body_member("level");
    // Anything that is not an integer becomes -1 and fails the range check below, so "2", 2.0 and
    // 4 all get the same 400, and nothing is stored.
    const auto level = given.is_number_integer() ? given.get<std::int64_t>() : -1;
    if (level < 0 || level > kHighestLevel) {
      return Reply::error(400, "invalid_level", "控制级别只能是 0 到 3。");
    }
    state.update([&](Json& document) { DevState::section(document, "computer")["level"] = level; });
    return Reply::ok({{"level", state.read(computer_level)}});
  });
}
