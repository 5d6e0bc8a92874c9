// Every operation of MCP services, this computer's address and policy, the account's computers,
// the account, notifications and diagnostics: the method, the target, the exact body and the read
// time-out that reach the transport.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "api/account.hpp"
#include "api/device_policy.hpp"
#include "api/devices.hpp"
#include "api/diagnostics.hpp"
#include "api/mcp.hpp"
#include "api/notifications.hpp"
#include "request_table.hpp"
#include "support/scripted_core.hpp"

namespace api {
namespace {

using api_test::expect_requests;
using api_test::op;
using api_test::RequestRow;
using test_support::ok_reply;
using test_support::ScriptedCore;

// cwd, remote and env_keys stay unset. The expected bodies show the difference: cwd is written as
// null and env_keys as [], but the remote key is left out altogether.
McpProvider fetch_service() {
  McpProvider provider;
  provider.id = "fetch";
  provider.name = "fetch";
  provider.executable = "uvx";
  provider.args = {"mcp-server-fetch"};
  return provider;
}

// enabled is true here, yet the row that saves this service passes false and expects false in the
// body: the argument decides, not the member. env_keys carries names alone, without values.
McpProvider remote_service() {
  McpProvider provider;
  provider.id = "r";
  provider.enabled = true;
  provider.env_keys = {"K"};
  provider.remote =
      RemoteInfo{"https://mcp.example/x", {"Authorization"}, "oauth", std::nullopt, std::nullopt};
  return provider;
}

// enabled is left unset, and the expected body then carries null for it rather than true or false.
RemoteSave remote_save() {
  RemoteSave service;
  service.id = "r";
  service.name = "远程";
  service.url = "https://mcp.example/x";
  // The headers are listed out of order, while the body has Authorization, X-API-Key, a-lower.
  // That is byte order, in which capitals come before small letters: A is 65, X is 88, a is 97.
  service.headers = {{"X-API-Key", "k1"}, {"Authorization", "Bearer t"}, {"a-lower", "v"}};
  service.auth = "oauth";
  service.oauth_client_id = "cid";
  service.oauth_client_secret = "cs";
  return service;
}

// A row holds a name, the call, then the method, target, body and seconds it must produce. The
// optional last column is the reply, given where the reader refuses an empty object: lists need []
// and the login start needs an auth_url. Ids are escaped so that each stays one path segment: "a
// b/c" becomes a%20b%2Fc, and ".." becomes %2E%2E and so cannot climb to the parent path.
TEST(ServiceRequests, MethodTargetBodyAndTimeout) {
  // Neighbouring rows often differ in one argument to pin down an edge. An invite code that is
  // absent or empty is left out of the sign-up body, and only "INV" adds the key. Without a cursor
  // the log target ends after limit, with one it gains before, and -3 is written with its sign.
  // The limit reaches 4294967295, the largest 32-bit unsigned value, without wrapping. Names,
  // e-mail addresses and passwords keep their outer spaces.
  const RequestRow rows[] = {
      {"list services", op(list_mcp_providers), "GET", "/v1/mcp/providers", std::nullopt, 60, "[]"},
      {"save service", op([] {
         // B is given before A, but the body lists A, B, C. C has no value and goes out as null,
         // so its name still reaches the core. Passing std::nullopt for the whole set, as the next
         // row does, drops the env key instead.
         return save_mcp_provider(fetch_service(), true,
                                  KeptValues{{"B", "2"}, {"A", "1"}, {"C", std::nullopt}});
       }),
       "POST", "/v1/mcp/providers",
       R"({"id":"fetch","name":"fetch","executable":"uvx","args":["mcp-server-fetch"],"cwd":null,"enabled":true,"env_keys":[],"env":{"A":"1","B":"2","C":null}})",
       90},
      {"save service off, no env",
       op([] { return save_mcp_provider(remote_service(), false, std::nullopt); }), "POST",
       "/v1/mcp/providers",
       R"({"id":"r","name":"","executable":"","args":[],"cwd":null,"enabled":false,"env_keys":["K"],"remote":{"url":"https://mcp.example/x","headers":["Authorization"],"auth":"oauth","oauth_client_id":null,"login":null}})",
       90},
      {"save service empty env", op([] {
         // An empty text is a value of its own: E is sent as "", neither null nor left out.
         return save_mcp_provider(fetch_service(), false, KeptValues{{"E", ""}});
       }),
       "POST", "/v1/mcp/providers",
       R"({"id":"fetch","name":"fetch","executable":"uvx","args":["mcp-server-fetch"],"cwd":null,"enabled":false,"env_keys":[],"env":{"E":""}})",
       90},
      {"delete service", op([] { return delete_mcp_provider("a b/c"); }), "DELETE",
       "/v1/mcp/providers/a%20b%2Fc", std::nullopt, 60},
      {"enable service", op([] { return set_mcp_provider_enabled("x", false); }), "PUT",
       "/v1/mcp/providers/x/enabled", R"({"enabled":false})", 60},
      {"service tools", op([] { return list_provider_tools("a b/c"); }), "GET",
       "/v1/mcp/providers/a%20b%2Fc/tools", std::nullopt, 90},
      {"save remote", op([] { return save_remote_mcp(remote_save()); }), "POST", "/v1/mcp/remote",
       R"({"id":"r","name":"远程","url":"https://mcp.example/x","enabled":null,"headers":{"Authorization":"Bearer t","X-API-Key":"k1","a-lower":"v"},"auth":"oauth","oauth_client_id":"cid","oauth_client_secret":"cs"})",
       90},
      {"save remote plain", op([] {
         // Filled by position: id, name, url, enabled, headers, auth, then the client id and its
         // secret. A given false is sent as false, unlike the null of the row before; no headers
         // give {}, and the two missing client values give null.
         return save_remote_mcp(RemoteSave{"r", "n", "u", false, {}, "none", {}, {}});
       }),
       "POST", "/v1/mcp/remote",
       R"({"id":"r","name":"n","url":"u","enabled":false,"headers":{},"auth":"none","oauth_client_id":null,"oauth_client_secret":null})",
       90},
      {"probe", op([] {
         // b and B differ in letter case alone and both must arrive, so the names are not folded
         // together. B, byte 66, is written before b, byte 98.
         return probe_remote_mcp("https://m/x", {{"b", "2"}, {"B", "1"}});
       }),
       "POST", "/v1/mcp/remote/probe", R"({"url":"https://m/x","headers":{"B":"1","b":"2"}})", 45},
      {"probe no headers", op([] { return probe_remote_mcp("u", {}); }), "POST",
       "/v1/mcp/remote/probe", R"({"url":"u","headers":{}})", 45},
      {"start login", op([] { return start_remote_mcp_login(".."); }), "POST",
       "/v1/mcp/remote/%2E%2E/login", std::nullopt, 60, R"({"auth_url":"u"})"},
      {"login state", op([] { return get_remote_mcp_login("r"); }), "GET", "/v1/mcp/remote/r/login",
       std::nullopt, 60},
      {"logout service", op([] { return logout_remote_mcp("r"); }), "POST",
       "/v1/mcp/remote/r/logout", std::nullopt, 60},

      {"device", op(get_device), "GET", "/v1/device", std::nullopt, 60},
      {"bind", op(bind_device), "POST", "/v1/device/bind", std::nullopt, 60},
      {"register", op([] { return register_device(" 我的 Mac "); }), "POST", "/v1/device/register",
       R"({"name":" 我的 Mac "})", 60},
      {"register empty name", op([] { return register_device(""); }), "POST", "/v1/device/register",
       R"({"name":""})", 60},
      {"rotate", op(rotate_device_address), "POST", "/v1/device/rotate", std::nullopt, 60},
      {"read policy", op([] { return device_policy("GET", std::nullopt); }), "GET",
       "/v1/device/policy", std::nullopt, 60},
      {"set open policy", op([] { return set_device_policy({}, std::nullopt); }), "PUT",
       "/v1/device/policy", R"({"ip_allowlist":[],"capability_ttl_days":null})", 60},
      {"set policy", op([] {
         // The empty entry is sent along with the range, so nothing filters the list on this side.
         // The row before shows the other end: an empty list is sent as [], and no number of days
         // as null.
         return set_device_policy({"203.0.113.0/24", ""}, 30);
       }),
       "PUT", "/v1/device/policy",
       R"({"ip_allowlist":["203.0.113.0/24",""],"capability_ttl_days":30})", 60},
      {"first log page", op([] { return get_access_log(20, std::nullopt); }), "GET",
       "/v1/device/access-log?limit=20", std::nullopt, 60},
      {"next log page", op([] { return get_access_log(20, 1234); }), "GET",
       "/v1/device/access-log?limit=20&before=1234", std::nullopt, 60},
      {"negative cursor", op([] { return get_access_log(4294967295u, -3); }), "GET",
       "/v1/device/access-log?limit=4294967295&before=-3", std::nullopt, 60},
      {"computers", op(list_devices), "GET", "/v1/devices", std::nullopt, 60, "[]"},
      {"delete computer", op([] { return delete_device("设备"); }), "DELETE",
       "/v1/devices/%E8%AE%BE%E5%A4%87", std::nullopt, 60},
      {"delete computer slash", op([] { return delete_device("a/b"); }), "DELETE",
       "/v1/devices/a%2Fb", std::nullopt, 60},

      {"account", op(get_account), "GET", "/v1/account", std::nullopt, 60},
      {"login", op([] { return login(" a@b.c", "pw "); }), "POST", "/v1/auth/login",
       R"({"email":" a@b.c","password":"pw "})", 60},
      {"sign up", op([] { return register_account("a@b.c", "pw", std::nullopt); }), "POST",
       "/v1/auth/register", R"({"email":"a@b.c","password":"pw"})", 60},
      {"sign up empty invite", op([] { return register_account("a@b.c", "pw", ""); }), "POST",
       "/v1/auth/register", R"({"email":"a@b.c","password":"pw"})", 60},
      {"sign up invite", op([] { return register_account("a@b.c", "pw", "INV"); }), "POST",
       "/v1/auth/register", R"({"email":"a@b.c","password":"pw","invite_code":"INV"})", 60},
      {"verify", op([] { return verify_email("a@b.c", "123456"); }), "POST", "/v1/auth/verify",
       R"({"email":"a@b.c","code":"123456"})", 60},
      {"forgot", op([] { return forgot_password("a@b.c"); }), "POST", "/v1/auth/forgot",
       R"({"email":"a@b.c"})", 60},
      {"reset", op([] { return reset_password("a@b.c", "1", "n"); }), "POST", "/v1/auth/reset",
       R"({"email":"a@b.c","code":"1","new_password":"n"})", 60},
      {"change password", op([] { return change_password("o", "n"); }), "POST",
       "/v1/auth/change-password", R"({"old_password":"o","new_password":"n"})", 60},
      {"delete account", op([] { return delete_account("pw"); }), "POST", "/v1/account/delete",
       R"({"password":"pw"})", 60},
      {"logout", op(logout), "POST", "/v1/auth/logout", std::nullopt, 60},

      {"read notifications", op([] { return notification_prefs("GET", std::nullopt); }), "GET",
       "/v1/notifications", std::nullopt, 60},
      {"save notifications",
       op([] { return notification_prefs("PUT", NotificationPrefs{true}.to_json()); }), "PUT",
       "/v1/notifications", R"({"notify_security":true})", 60},
      {"public config", op(get_public_config), "GET", "/v1/public-config", std::nullopt, 60},
      {"diagnostics", op(get_diagnostics), "GET", "/v1/diagnostics", std::nullopt, 60},
      {"export", op(export_diagnostics), "POST", "/v1/diagnostics/export", std::nullopt, 60},
      {"self-test", op(run_self_test), "POST", "/v1/selftest", std::nullopt, 90},
  };
  expect_requests(rows);
}

// With an empty id the target would lose a segment: deleting "" would address /v1/mcp/providers/
// itself, not one service. The calls must therefore fail before anything reaches the transport.
TEST(ServiceRequests, EmptyIdIsRefusedBeforeSending) {
  ScriptedCore core;
  // A reply is ready, so a call that did send would get an answer, and the failure seen below
  // cannot come from a missing script.
  core.on_any({ok_reply("{}")});
  const std::function<bool()> calls[] = {
      op([] { return delete_mcp_provider(""); }),
      op([] { return set_mcp_provider_enabled("", true); }),
      op([] { return list_provider_tools(""); }),
      op([] { return start_remote_mcp_login(""); }),
      op([] { return get_remote_mcp_login(""); }),
      op([] { return logout_remote_mcp(""); }),
      op([] { return delete_device(""); }),
  };
  for (const auto& call : calls) EXPECT_FALSE(call());
  // A false result alone is not enough: the login start would also fail on the {} reply after
  // being sent. The empty list of sent requests is what tells a refusal beforehand from a bad
  // reply.
  EXPECT_TRUE(core.sent().empty());
}

}  // namespace
}  // namespace api
