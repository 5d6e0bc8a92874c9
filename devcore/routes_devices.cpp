// This computer's registration and MCP address, its policy and access log, and the account's
// computers. Binding after a sign-in passes through "checking" and the tunnel through
// "connecting" on the ticks; the address carries a token part that rotation replaces.
#include <optional>
#include <string>

#include "account_record.hpp"
#include "account_secrets.hpp"
#include "address_policy.hpp"
#include "project_record.hpp"
#include "routes.hpp"
#include "this_device.hpp"

namespace {

using devcore::Call;
using devcore::DevState;
using devcore::Json;
using devcore::mcp_url;
using devcore::registered_here;
using devcore::Reply;

constexpr long long kMaxTtlDays = 365;
// A simulated assistant request reaches the address this often, in ticks.
constexpr int kAccessEveryTicks = 5;
// Both lie in ranges reserved for documentation, so the log shows no real host.
constexpr const char* kSimulatedIps[] = {"203.0.113.7", "198.51.100.23"};

Reply not_registered() {
  return Reply::error(409, "device_not_bound", "这台电脑还没有登记，请先登记。");
}

// Leaves the tunnel at "connecting", not "online"; a later tick takes that step. Clearing the bind
// state stops tick from running the check again, and a paused tunnel stays paused.
void go_online(Json& status) {
  status["device_registered"] = true;
  status["bind"]["state"] = "";
  status["bind"]["kind"] = nullptr;
  if (status.value("tunnel", std::string()) != "paused") status["tunnel"] = "connecting";
}

void drop_this_computer(Json& document) {
  // Replacing the whole object drops the token as well, so a later registration gets a first
  // address and reports address_changed false. This goes before the status reference is taken, as
  // adding a member can move the others.
  document["device"] = Json::object();
  auto& status = DevState::section(document, "status");
  status["device_registered"] = false;
  status["bind"]["state"] = "not_bound";
  if (status.value("tunnel", std::string()) != "paused") status["tunnel"] = "stopped";
}

// Takes one step a tick, by the else-if chain. For a registered computer, bind sets "checking",
// the first tick makes the tunnel "connecting" and the second "online"; a paused tunnel stays as
// it is.
void tick(Json& document, bool simulate, int count) {
  auto& status = DevState::section(document, "status");
  if (status.value("bind", Json::object()).value("state", "") == "checking") {
    if (registered_here(document)) {
      go_online(status);
    } else {
      status["bind"]["state"] = "not_bound";
    }
  } else if (status.value("tunnel", "") == "connecting") {
    status["tunnel"] = "online";
  } else if (simulate && status.value("tunnel", "") == "online" && count % kAccessEveryTicks == 0) {
    // count runs from start-up, not from going online. At count 5 the index is 1 % 2 = 1, at 10 it
    // is 2 % 2 = 0, so the two addresses alternate.
    const auto& ip = kSimulatedIps[(count / kAccessEveryTicks) % std::size(kSimulatedIps)];
    devcore::record_access(DevState::section(document, "device"), ip, "read_file");
  }
}

// Renames the stored ttl_days and expires_at to the client's names. An empty device gives an empty
// list and two nulls, so reading the policy needs no registration.
Json device_policy_view(const Json& device) {
  return {{"ip_allowlist", device.value("ip_allowlist", Json::array())},
          {"capability_ttl_days", device.value("ttl_days", Json())},
          {"capability_expires_at", device.value("expires_at", Json())}};
}

// Registers this computer for the signed-in account, or confirms the registration it has. Runs
// inside one update; each refusal returns before the first change to the device or the counters,
// so a refused call leaves them as they were.
Reply register_here(Json& document, const std::string& name) {
  // Sections first: adding a member to the document moves the others.
  auto& device = DevState::section(document, "device");
  auto& status = DevState::section(document, "status");
  auto* account = devcore::signed_in_account(document);
  if (!account) return Reply::signed_out();
  // Already registered: the stored id, address and name go back, the name in the call is not used,
  // and no device slot or change is spent.
  if (registered_here(document)) {
    go_online(status);
    return Reply::ok({{"device_id", device["device_id"]},
                      {"mcp_url", mcp_url(device)},
                      {"capability", "hlv_cap_"},
                      {"rebound", true},
                      {"address_changed", false},
                      {"device_name", device["name"]}});
  }
  auto& devices = devcore::account_devices(*account);
  const long long limit = account->value("device_limit", devcore::kDefaultDeviceLimit);
  // The test is at-or-above: with a limit of 3, two entries let a third in and three refuse a
  // fourth.
  if (static_cast<long long>(devices.size()) >= limit) {
    return Reply::error(409, "device_limit_reached",
                        "设备数量已达上限 " + std::to_string(limit) + " 台");
  }
  // Each deleted computer leaves one pending change, and the next registration uses it up. With
  // pending 1 and used 0, this ends at pending 0 and used 1; with pending 0 the registration costs
  // nothing. At used equal to max the call is refused and the pending change stays.
  const long long pending = account->value("pending_changes", 0LL);
  if (pending > 0) {
    const long long max = account->value("device_rebind_max", devcore::kDefaultRebindMax);
    const long long used = account->value("device_rebind_used", 0LL);
    if (used >= max) {
      return Reply::error(409, "rebind_limit_reached",
                          "30 天内最多更换 " + std::to_string(max) + " 台电脑");
    }
    (*account)["device_rebind_used"] = used + 1;
    (*account)["pending_changes"] = pending - 1;
  }
  // A computer that never had an address gets its first one; only a replaced one has changed.
  const std::optional<std::string> earlier_address =
      device.contains("token") ? std::optional(mcp_url(device)) : std::nullopt;
  // The earlier address has to be worked out above, since the device record, token included, is
  // replaced below.
  const auto id = "dev_" + devcore::random_hex(4);
  const auto now = devcore::rfc3339_now();
  devices.push_back({{"id", id}, {"name", name}, {"created_at", now}, {"last_seen_at", now}});
  device = {{"device_id", id},
            {"account", account->value("email", "")},
            {"name", name},
            {"token", devcore::random_hex(16)},
            {"ip_allowlist", Json::array()},
            {"ttl_days", nullptr},
            {"expires_at", nullptr}};
  go_online(status);
  return Reply::ok({{"device_id", id},
                    {"mcp_url", mcp_url(device)},
                    {"capability", "hlv_cap_"},
                    {"rebound", false},
                    {"address_changed", earlier_address && *earlier_address != mcp_url(device)},
                    {"device_name", name}});
}

// This computer announces its projects to the service; the others' lists are not known here.
Json announced_projects(const Json& document) {
  Json out = Json::array();
  for (const auto& project : devcore::projects::items(document)) {
    out.push_back({{"id", project.value("id", "")}, {"name", project.value("name", "")}});
  }
  return out;
}

Json computer_view(const Json& entry, const Json& document) {
  const auto& device = DevState::section(document, "device");
  // Only the entry matching this device's id gets live values: policy, projects and tunnel state
  // come from this document, and other computers show null, an empty list or offline.
  const bool here = device.value("device_id", "") == entry.value("id", "");
  const auto tunnel = DevState::section(document, "status").value("tunnel", "");
  return {{"id", entry.value("id", "")},
          {"name", entry.value("name", "")},
          {"online", here && tunnel == "online"},
          {"last_seen_at", entry.value("last_seen_at", Json())},
          {"created_at", entry.value("created_at", "")},
          {"this_device", here},
          {"ip_allowlist", here ? device.value("ip_allowlist", Json()) : Json()},
          {"capability_ttl_days", here ? device.value("ttl_days", Json()) : Json()},
          {"capability_expires_at", here ? device.value("expires_at", Json()) : Json()},
          {"client_os", "macos"},
          {"possible_duplicate", false},
          {"duplicate_of", nullptr},
          {"projects_announced", here},
          {"projects", here ? announced_projects(document) : Json::array()},
          {"projects_total", here ? Json(devcore::projects::items(document).size()) : Json()},
          {"route_tag", nullptr}};
}

}  // namespace

DEVCORE_ROUTES(devices) {
  auto& state = routes.state;
  // The count lives in the closure, hence mutable, and goes up on each tick whatever the state, so
  // simulated accesses fall on multiples of five.
  routes.every_second([&state, simulate = routes.simulate, count = 0]() mutable {
    ++count;
    state.update([&](Json& document) { tick(document, simulate, count); });
  });

  routes.get("/v1/device", [&state](const Call&) {
    return Reply::ok(state.read([](const Json& document) {
      const auto& device = DevState::section(document, "device");
      // Both values hang on the id, so an unregistered computer gets nulls rather than an address
      // without a token.
      const bool known = device.contains("device_id");
      return Json{{"device_id", known ? device["device_id"] : Json()},
                  {"mcp_url", known ? Json(mcp_url(device)) : Json()},
                  {"address_scope", "device"},
                  {"can_reset_address", true},
                  {"account_address_supported", false}};
    }));
  });

  // Only starts the check: the reply says "checking" at once and the next tick settles the result,
  // so a client has to ask again for it.
  routes.post("/v1/device/bind", [&state](const Call&) {
    return state.update([](Json& document) {
      if (!devcore::signed_in_account(document)) return Reply::signed_out();
      auto& status = DevState::section(document, "status");
      status["bind"] = {{"state", "checking"},           {"attempt", 1},       {"max_attempts", 5},
                        {"next_retry_in_secs", nullptr}, {"message", nullptr}, {"kind", nullptr}};
      return Reply::ok({{"state", "checking"}, {"bind", status["bind"]}});
    });
  });

  routes.post("/v1/device/register", [&state](const Call& call) {
    const auto name = call.body_text("name");
    if (!name) return Reply::invalid_request("请填写电脑名称。");
    auto reply = state.update([&](Json& document) { return register_here(document, *name); });
    if (reply.status == 200) devcore::dev_log("this computer registered");
    return reply;
  });

  routes.post("/v1/device/rotate", [&state](const Call&) {
    auto reply = state.update([](Json& document) {
      if (!registered_here(document)) return not_registered();
      auto& device = DevState::section(document, "device");
      device["token"] = devcore::random_hex(16);
      // The lifetime starts over with the new address; without one, the stored expiry is left
      // alone.
      if (device.value("ttl_days", Json()).is_number_integer()) {
        device["expires_at"] = devcore::rfc3339_now(device["ttl_days"].get<long long>());
      }
      return Reply::ok({{"device_id", device["device_id"]},
                        {"mcp_url", mcp_url(device)},
                        {"expires_at", device.value("expires_at", Json())}});
    });
    if (reply.status == 200) devcore::dev_log("MCP address replaced; the old one stopped working");
    return reply;
  });

  routes.get("/v1/device/policy", [&state](const Call&) {
    return Reply::ok(state.read([](const Json& document) {
      return device_policy_view(DevState::section(document, "device"));
    }));
  });

  routes.put("/v1/device/policy", [&state](const Call& call) {
    // An absent or non-object body leaves list null and is refused below. So ip_allowlist is
    // required, with [] for no entries, while a missing lifetime counts as null.
    const auto& body = call.body.value_or(Json());
    const auto list = body.is_object() ? body.value("ip_allowlist", Json()) : Json();
    const auto ttl = body.is_object() ? body.value("capability_ttl_days", Json()) : Json();
    if (!list.is_array()) return Reply::invalid_request("访问白名单格式不正确。");
    // The whole list is checked before the update, so one bad entry keeps the stored policy
    // unchanged.
    for (const auto& entry : list) {
      if (!entry.is_string() || !devcore::valid_allowlist_entry(entry.get<std::string>())) {
        return Reply::error(400, "invalid_allowlist", "白名单中有无法识别的地址，请逐行检查。");
      }
    }
    // Order matters: the type test comes before get, which would throw on a string. 1 and 365
    // pass; 0, 366 and 1.5 are refused.
    if (!ttl.is_null() && (!ttl.is_number_integer() || ttl.get<long long>() < 1 ||
                           ttl.get<long long>() > kMaxTtlDays)) {
      return Reply::invalid_request("有效期应为 1 到 365 天。");
    }
    return state.update([&](Json& document) {
      if (!registered_here(document)) return not_registered();
      auto& device = DevState::section(document, "device");
      device["ip_allowlist"] = list;
      device["ttl_days"] = ttl;
      // Counted from now, so saving the policy again restarts the lifetime; null removes the
      // expiry.
      device["expires_at"] =
          ttl.is_null() ? Json() : Json(devcore::rfc3339_now(ttl.get<long long>()));
      return Reply::ok(device_policy_view(device));
    });
  });

  routes.get("/v1/device/access-log", [&state](const Call& call) {
    const auto limit = std::stoull(call.query_value("limit").value_or("20"));
    const auto before_text = call.query_value("before");
    const std::optional<long long> before =
        before_text ? std::optional(std::stoll(*before_text)) : std::nullopt;
    return Reply::ok(state.read([&](const Json& document) {
      return devcore::access_page(DevState::section(document, "device"), limit, before);
    }));
  });

  routes.get("/v1/devices", [&state](const Call&) {
    return state.read([](const Json& document) {
      const auto* account = devcore::signed_in_account(document);
      if (!account) return Reply::signed_out();
      Json list = Json::array();
      for (const auto& entry : account->value("devices", Json::array())) {
        list.push_back(computer_view(entry, document));
      }
      return Reply::ok(list);
    });
  });

  routes.del("/v1/devices/([^/]+)", [&state](const Call& call) {
    const auto& id = call.params.at(0);
    auto reply = state.update([&](Json& document) {
      // Called for its side effect: the section has to exist before account is taken, or the later
      // lookup could add it and move what account points to.
      DevState::section(document, "device");
      auto* account = devcore::signed_in_account(document);
      if (!account) return Reply::signed_out();
      auto& devices = devcore::account_devices(*account);
      for (auto entry = devices.begin(); entry != devices.end(); ++entry) {
        if (entry->value("id", "") != id) continue;
        // erase makes the iterator unusable, so the loop is left by return in this pass. Nothing
        // reads account after drop_this_computer either, which can add members to the document.
        devices.erase(entry);
        (*account)["pending_changes"] = account->value("pending_changes", 0LL) + 1;
        if (DevState::section(document, "device").value("device_id", "") == id) {
          drop_this_computer(document);
        }
        return Reply::done();
      }
      return Reply::error(404, "not_found", "这台电脑不存在或已删除。");
    });
    if (reply.status == 200) devcore::dev_log("a computer was deleted from the account");
    return reply;
  });
}
