// The MCP services: listing, saving local commands and remote addresses, switching on and off,
// deleting, probing an address, listing a service's tools (by starting the command or asking
// the address) and the OAuth login of a remote service, which completes on the gateway's
// authorisation page. Variable values, header values and client secrets are kept but never
// shown, and the requests record redacts them.
#include <string>

#include "mcp_client.hpp"
#include "mcp_services.hpp"
#include "routes.hpp"

namespace {

using devcore::Call;
using devcore::Json;
using devcore::Reply;

Reply no_such_service() { return Reply::error(404, "not_found", "没有这个 MCP 服务。"); }
Reply bad_id() { return Reply::invalid_request("服务标识不能为空，也不能只有点。"); }

bool web_address(const std::string& url) {
  return (url.rfind("https://", 0) == 0 && url.size() > 8) ||
         (url.rfind("http://", 0) == 0 && url.size() > 7);
}

// A JSON object of text values, or none when the member is something else.
std::optional<Json> text_values(const Json& body, const char* key) {
  // One empty name or non-text value refuses the whole object, so callers never work with half of
  // it. Null is refused too, as there is no stored value here that it could stand for.
  const auto found = body.find(key);
  if (found == body.end() || !found->is_object()) return std::nullopt;
  for (const auto& [name, value] : found->items()) {
    if (name.empty() || !value.is_string()) return std::nullopt;
  }
  return *found;
}

// The same where a null value keeps what `stored` holds under that name (and drops the name
// when nothing is stored).
std::optional<Json> values_keeping(const Json& body, const char* key, const Json& stored) {
  // The result holds only names the body lists. With A=1 and B=2 stored, a body of A=null and C=3
  // gives A=1 and C=3: A is kept, C is new and B is gone.
  const auto found = body.find(key);
  if (found == body.end() || !found->is_object()) return std::nullopt;
  Json out = Json::object();
  for (const auto& [name, value] : found->items()) {
    if (name.empty() || !(value.is_string() || value.is_null())) return std::nullopt;
    if (value.is_string()) {
      out[name] = value;
    } else if (stored.is_object() && stored.contains(name)) {
      out[name] = stored[name];
    }
  }
  return out;
}

// Lenient, unlike the two above: something other than an array gives an empty list, and elements
// that are not text are skipped.
std::vector<std::string> text_list(const Json& value) {
  std::vector<std::string> out;
  if (!value.is_array()) return out;
  for (const auto& element : value) {
    if (element.is_string()) out.push_back(element.get<std::string>());
  }
  return out;
}

// Keeps the stored values of the names the client still lists.
Json kept_values(const Json& stored, const std::vector<std::string>& names) {
  // Names the client no longer lists lose their values, and listed names without a stored value
  // are passed over, so an empty list of names clears everything.
  Json kept = Json::object();
  for (const auto& name : names) {
    if (stored.is_object() && stored.contains(name)) kept[name] = stored[name];
  }
  return kept;
}

// POST /v1/mcp/providers: a local command, or the non-secret side of a remote service (its
// header values, client secret and login are kept).
Reply save_service(Json& document, const Json& body) {
  // Validates everything first and touches the document only at the end, so a refused request
  // leaves the stored service as it was.
  const auto id = body.value("id", "");
  if (!devcore::valid_service_id(id)) return bad_id();
  const auto remote = body.value("remote", Json());
  // An object under "remote" makes this a remote service, which needs no program. Without one the
  // service is local and must name an executable.
  if (!remote.is_object() && body.value("executable", "").empty()) {
    return Reply::invalid_request("请填写要启动的程序。");
  }
  // as_const selects the read-only lookup. The record is copied into `before`, so the values taken
  // from it below do not depend on the document's list staying in place.
  const auto* existing = devcore::find_service(std::as_const(document), id);
  const Json before = existing ? *existing : Json::object();
  // An empty result means either that "env" is absent or that it is malformed, and the contains
  // check on the next line tells these apart. Only an absent one reaches the fallback to
  // "env_keys" below.
  const auto env = values_keeping(body, "env", before.value("env", Json()));
  if (body.contains("env") && !env) return Reply::invalid_request("环境变量的值必须是文字。");
  // The record is built anew, so whatever is not copied here is lost. A save without a "remote"
  // object therefore turns a remote service into a local one and drops its headers, client secret
  // and login. A missing "enabled" counts as true.
  Json service = {
      {"id", id},
      {"name", body.value("name", "").empty() ? id : body.value("name", "")},
      {"executable", body.value("executable", "")},
      {"args", text_list(body.value("args", Json()))},
      {"cwd", body.value("cwd", Json()).is_string() ? body["cwd"] : Json()},
      {"enabled", body.value("enabled", Json()).is_boolean() ? body["enabled"] : Json(true)},
      {"env", env.value_or(kept_values(before.value("env", Json()),
                                       text_list(body.value("env_keys", Json()))))}};
  if (remote.is_object()) {
    // Starts from the stored remote part so that members not overwritten below, such as
    // oauth_client_secret and login, survive the save.
    auto stored = before.value("remote", Json::object());
    // value() falls back to its default only for an absent key, so a stored null comes through and
    // has to be turned into an object.
    if (stored.is_null()) stored = Json::object();
    stored["url"] = remote.value("url", "");
    // The client sends header names only, and the values come from the stored record. A new header
    // with its value has to be saved through save_remote.
    stored["headers"] =
        kept_values(stored.value("headers", Json()), text_list(remote.value("headers", Json())));
    stored["auth"] = remote.value("auth", "none");
    stored["oauth_client_id"] = remote.value("oauth_client_id", Json());
    service["remote"] = stored;
  }
  auto& list = devcore::service_list(document);
  // A known id is replaced where it stands, which keeps the order of the list; a new one goes to
  // the end.
  if (auto* found = devcore::find_service(document, id)) {
    *found = service;
  } else {
    list.push_back(service);
  }
  return Reply::ok({{"ok", true}, {"id", id}});
}

// POST /v1/mcp/remote: a remote service whole, with its header values and OAuth client.
Reply save_remote(Json& document, const Json& body) {
  // Unlike save_service, this takes header values and the client secret from the body, so each has
  // its own rule below for what happens when it is left blank or null.
  const auto id = body.value("id", "");
  if (!devcore::valid_service_id(id)) return bad_id();
  const auto url = body.value("url", "");
  if (!web_address(url)) return Reply::invalid_request("地址应以 https:// 或 http:// 开头。");
  const auto auth = body.value("auth", "");
  if (auth != "none" && auth != "oauth")
    return Reply::invalid_request("登录方式只能是 none 或 oauth。");
  const auto secret = body.value("oauth_client_secret", Json());
  // This pointer reaches into the document and is used again for the final replacement, so nothing
  // may be added to or removed from the service list before then.
  auto* existing = devcore::find_service(document, id);
  auto before = existing ? existing->value("remote", Json::object()) : Json::object();
  // Needed because value() throws on null, and the lines below call it on `before`.
  if (before.is_null()) before = Json::object();
  // Leaving "headers" out clears the stored ones. To keep a header the client lists its name with
  // null.
  const auto headers = body.contains("headers")
                           ? values_keeping(body, "headers", before.value("headers", Json()))
                           : Json::object();
  if (!headers) return Reply::invalid_request("请求头的值必须是文字。");
  Json remote = {{"url", url},
                 {"headers", *headers},
                 {"auth", auth},
                 {"oauth_client_id", body.value("oauth_client_id", Json())}};
  // A non-empty secret in the body wins. Otherwise the stored one is kept only while the client id
  // is unchanged, so a secret is not paired with another client. An absent id counts as null, so
  // two absent ids are equal.
  if (secret.is_string() && !secret.get<std::string>().empty()) {
    remote["oauth_client_secret"] = secret;
  } else if (before.contains("oauth_client_secret") &&
             before.value("oauth_client_id", Json()) == remote["oauth_client_id"]) {
    // The form leaves a stored secret blank to keep it.
    remote["oauth_client_secret"] = before["oauth_client_secret"];
  }
  // A login belongs to the address and the way of signing in it was made for.
  if (before.value("url", "") == url && before.value("auth", "") == auth &&
      before.contains("login")) {
    // The address is compared as exact text, so even adding a slash at its end drops the login and
    // the user has to sign in again.
    remote["login"] = before["login"];
  }
  // Three steps: a boolean in the body, else the stored setting, else on. Editing a service that
  // is switched off thus does not switch it on.
  const auto enabled = body.value("enabled", Json());
  // The local fields are emptied, so saving a remote service under the id of a local one discards
  // its command, arguments and variables.
  Json service = {
      {"id", id},
      {"name", body.value("name", "").empty() ? id : body.value("name", "")},
      {"executable", ""},
      {"args", Json::array()},
      {"cwd", nullptr},
      {"enabled", enabled.is_boolean()
                      ? enabled
                      : (existing ? existing->value("enabled", Json(true)) : Json(true))},
      {"env", Json::object()},
      {"remote", remote}};
  if (existing) {
    *existing = service;
  } else {
    devcore::service_list(document).push_back(service);
  }
  return Reply::ok({{"ok", true}, {"id", id}});
}

// What listing the tools needs, taken under the lock; the asking happens outside it.
Reply list_tools(devcore::DevState& state, const std::string& id) {
  // An update and not a read, because renew_if_expired may change the stored login. The callback
  // returns a copy, so the slow request below holds no pointer into the document; null stands for
  // an unknown id.
  const auto service = state.update([&](Json& document) {
    auto* found = devcore::find_service(document, id);
    if (!found) return Json();
    devcore::renew_if_expired(*found);
    return *found;
  });
  if (service.is_null()) return no_such_service();
  // Checked before a process is started or an address is asked. A service that is off is still a
  // successful request, with "ok" false and the reason in "error".
  if (!service.value("enabled", true)) {
    return Reply::ok({{"ok", false},
                      {"count", 0},
                      {"tools", Json::array()},
                      {"error", "这个服务已关闭"},
                      {"login_required", false}});
  }
  // Without a remote object the service is a local command, which needs no login.
  const auto remote = service.value("remote", Json());
  if (!remote.is_object()) return Reply::ok(devcore::local_tools(service));
  const bool oauth = remote.value("auth", "") == "oauth";
  const auto login = remote.value("login", Json());
  // A login that is absent or in a state other than "authorized" ends here without contacting the
  // service. "error" stays null, and login_required tells the client what is needed.
  if (oauth && (!login.is_object() || login.value("state", "") != "authorized")) {
    return Reply::ok({{"ok", false},
                      {"count", 0},
                      {"tools", Json::array()},
                      {"error", nullptr},
                      {"login_required", true}});
  }
  // remote_headers gets the copy made after renewal, so it works from the renewed login.
  return Reply::ok(
      devcore::remote_tools(remote.value("url", ""), devcore::remote_headers(service), oauth));
}

}  // namespace

DEVCORE_ROUTES(mcp) {
  auto& state = routes.state;
  // A copy, which the login handler captures by value. The state is captured by reference and must
  // outlive the handlers.
  const auto gateway = routes.gateway_url;

  routes.get("/v1/mcp/providers", [&state](const Call&) {
    return Reply::ok(state.read([](const Json& document) {
      Json list = Json::array();
      const auto& mcp = devcore::DevState::section(document, "mcp");
      for (const auto& service : mcp.value("services", Json::array())) {
        // Goes through service_view because the stored record also holds variable values, header
        // values and the login.
        list.push_back(devcore::service_view(service));
      }
      return list;
    }));
  });

  routes.post("/v1/mcp/providers", [&state](const Call& call) {
    // The save functions call value() on the body, which throws for anything but an object, so
    // this check has to come first.
    if (!call.body || !call.body->is_object()) return Reply::invalid_request("缺少服务内容。");
    return state.update([&](Json& document) { return save_service(document, *call.body); });
  });

  routes.post("/v1/mcp/remote", [&state](const Call& call) {
    if (!call.body || !call.body->is_object()) return Reply::invalid_request("缺少服务内容。");
    return state.update([&](Json& document) { return save_remote(document, *call.body); });
  });

  // The pattern takes one path segment, and params.at(0) is the id it captured.
  routes.del("/v1/mcp/providers/([^/]+)", [&state](const Call& call) {
    return state.update([&](Json& document) {
      auto& list = devcore::service_list(document);
      for (auto service = list.begin(); service != list.end(); ++service) {
        if (service->value("id", "") != call.params.at(0)) continue;
        // Erasing invalidates the iterator, so the function returns at once instead of going on
        // with the loop.
        list.erase(service);
        return Reply::done();
      }
      return no_such_service();
    });
  });

  routes.put("/v1/mcp/providers/([^/]+)/enabled", [&state](const Call& call) {
    const auto enabled = call.body_bool("enabled");
    // false is a valid value; only a missing one is refused.
    if (!enabled) return Reply::invalid_request("缺少 enabled。");
    return state.update([&](Json& document) {
      auto* service = devcore::find_service(document, call.params.at(0));
      if (!service) return no_such_service();
      (*service)["enabled"] = *enabled;
      return Reply::ok({{"ok", true}, {"enabled", *enabled}});
    });
  });

  routes.get("/v1/mcp/providers/([^/]+)/tools",
             [&state](const Call& call) { return list_tools(state, call.params.at(0)); });

  // Captures no state: a probe works purely from the body, so an address can be tried before it is
  // saved.
  routes.post("/v1/mcp/remote/probe", [](const Call& call) {
    const auto url = call.body_text("url");
    if (!url) return Reply::invalid_request("缺少地址。");
    const auto headers =
        call.body->contains("headers") ? text_values(*call.body, "headers") : Json::object();
    if (!headers) return Reply::invalid_request("请求头的值必须是文字。");
    devcore::HeaderValues values;
    for (const auto& [name, value] : headers->items()) values[name] = value.get<std::string>();
    return Reply::ok(devcore::probe_remote(*url, values));
  });

  routes.post("/v1/mcp/remote/([^/]+)/login", [&state, gateway](const Call& call) {
    const auto& id = call.params.at(0);
    // start_login receives the stored service itself, so it has to run inside the update. The
    // reply is carried out of the callback for the log line.
    auto reply = state.update([&](Json& document) {
      auto* service = devcore::find_service(document, id);
      if (!service) return no_such_service();
      const auto remote = service->value("remote", Json());
      if (!remote.is_object() || remote.value("auth", "") != "oauth") {
        return Reply::error(400, "oauth_not_configured", "这个服务不使用 OAuth 登录。");
      }
      return Reply::ok({{"auth_url", devcore::start_login(*service, gateway)}});
    });
    // Logs only when a login was really started, not for an unknown id or a service without OAuth.
    if (reply.status == 200) {
      devcore::dev_log("OAuth login of MCP service " + id + " waits on the authorisation page");
    }
    return reply;
  });

  routes.get("/v1/mcp/remote/([^/]+)/login", [&state](const Call& call) {
    return state.read([&](const Json& document) {
      const auto* service = devcore::find_service(document, call.params.at(0));
      if (!service) return no_such_service();
      const auto remote = service->value("remote", Json());
      if (!remote.is_object()) return Reply::error(400, "not_remote", "这个服务不是远程服务。");
      // A remote service that never logged in passes null to login_view, so this route also
      // answers before the first login.
      return Reply::ok(devcore::login_view(remote.value("login", Json())));
    });
  });

  routes.post("/v1/mcp/remote/([^/]+)/logout", [&state](const Call& call) {
    return state.update([&](Json& document) {
      auto* service = devcore::find_service(document, call.params.at(0));
      if (!service) return no_such_service();
      // Erasing an absent key does nothing, so logging out twice gives the same answer. The
      // address, headers and client secret stay for the next login.
      if (service->contains("remote")) (*service)["remote"].erase("login");
      return Reply::done();
    });
  });
}
