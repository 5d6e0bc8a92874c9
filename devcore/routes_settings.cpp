// The account's e-mail notification choice and the service-wide public configuration. The
// configuration is the "public_config" section of the state file over the defaults below, so a
// developer can try an announcement, a minimum version or a sign-up policy by editing it.
#include "account_record.hpp"
#include "routes.hpp"

namespace {

using devcore::Call;
using devcore::DevState;
using devcore::Json;
using devcore::Reply;

Json notification_view(const Json& account) {
  return {{"notify_security", account.value("notify_security", true)}};
}

Json public_config(const Json& document) {
  Json config = {
      {"announcement",
       {{"text", "这是本机的开发服务，账号和数据只保存在这台电脑上。"}, {"level", "info"}}},
      {"min_client_version", "0.0.1"},
      {"registration_mode", "open"}};
  // Only the public keys: a developer's notes in the section stay in the state file.
  for (const auto& [key, value] : DevState::section(document, "public_config").items()) {
    if (config.contains(key)) config[key] = value;
  }
  return config;
}

}  // namespace

DEVCORE_ROUTES(settings) {
  auto& state = routes.state;

  routes.get("/v1/notifications", [&state](const Call&) {
    return state.read([](const Json& document) {
      const auto* account = devcore::signed_in_account(document);
      return account ? Reply::ok(notification_view(*account)) : Reply::signed_out();
    });
  });

  routes.put("/v1/notifications", [&state](const Call& call) {
    const auto notify = call.body_bool("notify_security");
    if (!notify) return Reply::invalid_request("缺少 notify_security。");
    return state.update([&](Json& document) {
      auto* account = devcore::signed_in_account(document);
      if (!account) return Reply::signed_out();
      (*account)["notify_security"] = *notify;
      return Reply::ok(notification_view(*account));
    });
  });

  routes.get("/v1/public-config",
             [&state](const Call&) { return Reply::ok(state.read(public_config)); });
}
