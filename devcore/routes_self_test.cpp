// The connection self-test: the checks from the core to an assistant's request through the
// MCP address, in order. The last one sends a request through the address as the service's
// prober would, so the allow-list and the address's lifetime apply and the access log shows it.
// After the first failure the remaining steps are skipped.
#include <chrono>

#include "account_record.hpp"
#include "address_policy.hpp"
#include "routes.hpp"
#include "this_device.hpp"

namespace {

using devcore::Call;
using devcore::DevState;
using devcore::Json;
using devcore::Reply;

// Belongs to a range reserved for documentation, so no real client has it. The failure text of
// `reach` names it, which tells the user which address the allow-list stopped.
constexpr const char* kProberIp = "192.0.2.80";

struct Verdict {
  bool ok;
  std::string detail;
};

// Takes a mutable document although it only looks: the checks share one signature, and `reach`
// needs to hand a mutable device section to record_access.
Verdict signed_in(Json& document) {
  if (devcore::signed_in_account(document)) return {true, "已登录"};
  return {false, "还没有登录账号"};
}

Verdict registered(Json& document) {
  if (devcore::registered_here(document)) return {true, "这台电脑已登记"};
  return {false, "这台电脑还没有登记"};
}

Verdict tunnel(Json& document) {
  // A state file without a tunnel entry reads as "stopped" and ends in the last answer, which
  // shows the raw state word.
  const auto state = DevState::section(document, "status").value("tunnel", "stopped");
  if (state == "online") return {true, "远程通道已连接"};
  if (state == "paused") return {false, "远程访问已暂停，恢复后再试"};
  return {false, "远程通道还没有连上（" + state + "）"};
}

Verdict reach(Json& document) {
  auto& device = DevState::section(document, "device");
  // Null means the request was let through; otherwise the value is the reason. Any reason but
  // "ip_not_allowed" is worded as an expired address, so a new reason needs its own branch here.
  const auto refusal = devcore::record_access(device, kProberIp, "ping", "halvane-selftest");
  if (refusal.is_null()) return {true, "助手可以通过 MCP 地址访问这台电脑"};
  if (refusal == "ip_not_allowed") {
    return {false, std::string("访问白名单拦截了测试请求（来自 ") + kProberIp + "）"};
  }
  return {false, "MCP 地址已过期，请更换地址"};
}

Json run(Json& document) {
  struct Step {
    const char* key;
    const char* label;
    Verdict (*check)(Json&);
  };
  // The order is part of the result: a failure skips the rows after it. Without an account,
  // `account` fails, the other three are skipped and `reach` does not call record_access.
  static constexpr Step kSteps[] = {{"account", "账号", signed_in},
                                    {"device", "电脑登记", registered},
                                    {"tunnel", "远程通道", tunnel},
                                    {"reach", "从外部访问", reach}};
  Json steps = Json::array();
  // Needs no check, since answering this request already shows that the core runs.
  steps.push_back({{"key", "core"},
                   {"label", "后台服务"},
                   {"state", "ok"},
                   {"ms", 0},
                   {"detail", "后台服务在运行"}});
  bool passed = true;
  for (const auto& step : kSteps) {
    if (!passed) {
      // A null `ms` sets a skipped step apart from one that ran in under a millisecond and reports
      // 0.
      steps.push_back({{"key", step.key},
                       {"label", step.label},
                       {"state", "skipped"},
                       {"ms", nullptr},
                       {"detail", "前一步未通过，没有检查"}});
      continue;
    }
    const auto started = std::chrono::steady_clock::now();
    const auto verdict = step.check(document);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
    passed = verdict.ok;
    steps.push_back({{"key", step.key},
                     {"label", step.label},
                     {"state", verdict.ok ? "ok" : "fail"},
                     {"ms", ms},
                     {"detail", verdict.detail}});
  }
  // `passed` cannot turn true again after a failure, because the remaining steps are not run. It
  // therefore stands for the whole test.
  return {{"ok", passed}, {"steps", steps}};
}

}  // namespace

DEVCORE_ROUTES(self_test) {
  auto& state = routes.state;
  routes.post("/v1/selftest", [&state](const Call&) {
    // An update rather than a read, because `reach` works on the mutable device section.
    auto result = state.update(run);
    devcore::dev_log(result.value("ok", false) ? "self-test passed" : "self-test failed");
    return Reply::ok(std::move(result));
  });
}
