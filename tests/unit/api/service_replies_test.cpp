// How the operations of MCP services, this computer's address and policy, the account's
// computers, the account, notifications and diagnostics read their replies.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "api/account.hpp"
#include "api/device_policy.hpp"
#include "api/devices.hpp"
#include "api/diagnostics.hpp"
#include "api/mcp.hpp"
#include "api/notifications.hpp"
#include "api_home.hpp"
#include "support/scripted_core.hpp"
#include "typed_replies.hpp"

namespace api {
namespace {

using test_support::ok_reply;
using test_support::ScriptedCore;

using api_test::kDecode;
using api_test::typed;
using api_test::TypedCase;

// Each row gives a call, the body the core sends back and whether the call must yield a value. One
// bad field refuses the reply as a whole: in "service name null" the first item is fine, yet the
// null name in the second fails the entire list. The rows that expect true mark the tolerated
// cases, such as a null remote or a device reply of {}.
TEST(ServiceReplies, DecodeOrFailWhole) {
  api_test::ApiHome home;
  // These wrappers fix the arguments, so that operations which take some fit the same table as
  // those which take none.
  const auto tools = [] { return list_provider_tools("x"); };
  const auto login_start = [] { return start_remote_mcp_login("x"); };
  const auto login_state = [] { return get_remote_mcp_login("x"); };
  const auto policy = [] { return device_policy("GET", std::nullopt); };
  const auto log = [] { return get_access_log(20, std::nullopt); };
  const auto prefs = [] { return notification_prefs("GET", std::nullopt); };
  const TypedCase cases[] = {
      {"services object", typed(list_mcp_providers), "{}", false},
      {"services null", typed(list_mcp_providers), "null", false},
      {"service name null", typed(list_mcp_providers), R"([{"id":"a"},{"name":null}])", false},
      {"service remote null", typed(list_mcp_providers), R"([{"remote":null,"enabled":null}])",
       true},
      {"login start empty", typed(login_start), "{}", false},
      {"login start null url", typed(login_start), R"({"auth_url":null})", false},
      {"login state empty body", typed(login_state), "", false},
      {"tools count -1", typed(tools), R"({"count":-1})", false},
      {"tools count 1.5", typed(tools), R"({"count":1.5})", false},
      {"device empty", typed(get_device), "{}", true},
      {"device reset null", typed(get_device), R"({"can_reset_address":null})", false},
      {"device empty body", typed(get_device), "", false},
      {"bind state null", typed(bind_device), R"({"state":null})", false},
      {"rotated url null", typed(rotate_device_address), R"({"mcp_url":null})", false},
      {"rotated empty body", typed(rotate_device_address), "", false},
      {"policy allowlist null", typed(policy), R"({"ip_allowlist":null})", false},
      {"log items null", typed(log), R"({"items":null})", false},
      {"log known null", typed(log), R"({"known_ips":null})", true},
      {"log cursor 1.5", typed(log), R"({"next_before":1.5})", false},
      {"log bad known ip", typed(log), R"({"known_ips":[{"hits":"3"}]})", false},
      {"computers wrapped", typed(list_devices), R"({"devices":[]})", false},
      {"computer projects null", typed(list_devices), R"([{"projects":null}])", false},
      {"computer total 2.5", typed(list_devices), R"([{"projects_total":2.5}])", false},
      {"account limit null", typed(get_account), R"({"device_limit":null})", false},
      {"account limit 2.5", typed(get_account), R"({"device_limit":2.5})", false},
      {"account email number", typed(get_account), R"({"email":1})", false},
      {"prefs null", typed(prefs), R"({"notify_security":null})", false},
      {"prefs text", typed(prefs), R"({"notify_security":"true"})", false},
      {"config mode null", typed(get_public_config), R"({"registration_mode":null})", false},
      {"config announcement text", typed(get_public_config), R"({"announcement":"hi"})", false},
      {"diagnostics version null", typed(get_diagnostics), R"({"core_version":null})", false},
      {"diagnostics version number", typed(get_diagnostics), R"({"core_version":1})", false},
      {"export path null", typed(export_diagnostics), R"({"path":null})", false},
      {"self-test steps null", typed(run_self_test), R"({"steps":null})", false},
      {"self-test ms 12.5", typed(run_self_test), R"({"steps":[{"ms":12.5}]})", false},
  };
  // The core is built anew for each row, so a row is answered by its own body and not by one left
  // from the row before.
  for (const auto& c : cases) {
    ScriptedCore core;
    core.on_any({ok_reply(c.reply)});
    // Comparing with the column checks both directions: a reader grown too lenient fails the false
    // rows, one grown too strict fails the true rows.
    EXPECT_EQ(c.call(), c.decodes) << c.name;
  }
  // The home outlives the loop, so its log still holds what the rows wrote. The {} reply to the
  // login start lacks auth_url, and the log must name that field.
  EXPECT_NE(home.log_text().find("本机 API 解析响应失败：missing field `auth_url`"),
            std::string::npos);
}

// The counterpart of the table above: which fields may be absent or null, and what the caller then
// sees. The two cases differ, since several fields that have a default when absent still refuse an
// explicit null.
TEST(ServiceReplies, AbsentAndNullGiveTheirEmptyValues) {
  {
    ScriptedCore core;
    core.on_any(
        {ok_reply(R"([{"id":"f","executable":"uvx"},{"remote":{"login":{"state":"pending"}}}])")});
    // value() throws when the reply was refused, so a decoding failure ends the test here instead
    // of comparing an empty result.
    const auto services = list_mcp_providers().value();
    ASSERT_EQ(services.size(), 2u);
    // The first item has no name, which reads as an empty string, while the absent objects and
    // lists stay empty. The expected value is filled by position, so reordering the members of
    // McpProvider changes what this line means.
    EXPECT_EQ(services[0], (McpProvider{"f", "", "uvx", {}, {}, {}, {}, {}}));
    // A login that carries its state alone is complete: the other texts and the expiry have no
    // value and has_refresh is false.
    EXPECT_EQ(services[1].remote->login, (LoginStatus{"pending", {}, {}, {}, false}));
  }
  {
    ScriptedCore core;
    core.on_any({ok_reply(R"({"ok":false,"login_required":true})")});
    // ok being false inside a successful reply is data, not an ApiError: the call has a value,
    // with an absent count read as 0.
    EXPECT_EQ(list_provider_tools("x").value(), (ProviderTools{false, 0, {}, {}, true}));
  }
  {
    ScriptedCore core;
    core.on_any({ok_reply(R"({"auth_url":"u","extra":1})")});
    // The unknown field extra is passed over, so a core that sends more fields can still be read.
    EXPECT_EQ(start_remote_mcp_login("x")->auth_url, "u");
  }
  {
    ScriptedCore core;
    core.on_any({ok_reply(R"({"account_address_supported":null,"address_scope":"Account"})")});
    const auto device = get_device().value();
    // An absent can_reset_address means true, though a null in the same field fails the reply in
    // the table above. A default of false here would change what every reply without the field
    // says.
    EXPECT_TRUE(device.can_reset_address);
    EXPECT_FALSE(device.account_address_supported.has_value());
    // The scope keeps its letter case: "Account" is not folded into "account".
    EXPECT_NE(device.address_scope, "account");
  }
  {
    ScriptedCore core;
    core.on_any({ok_reply("{}")});
    // One scripted {} answers all five calls, and each result must equal a default-built record.
    // The defaults in the structs and those the readers apply therefore have to change together.
    EXPECT_EQ(bind_device().value(), BindReply{});
    EXPECT_EQ(get_access_log(20, std::nullopt).value(), AccessLog{});
    EXPECT_EQ(get_account().value(), Account{});
    EXPECT_EQ(get_public_config().value(), PublicConfig{});
    EXPECT_EQ(get_diagnostics().value(), Diagnostics{});
  }
  {
    ScriptedCore core;
    // The cursor is a signed whole number: -3 passes unchanged, while 1.5 is refused in the table
    // above.
    core.on_any({ok_reply(R"({"last_24h":{},"next_before":-3})")});
    const auto page = get_access_log(20, std::nullopt).value();
    EXPECT_EQ(page.last_24h, Last24h{});
    EXPECT_EQ(page.next_before, -3);
  }
  {
    ScriptedCore core;
    // For a listed computer a null ip_allowlist means no value, whereas the policy reply with the
    // same null is refused. The two readers must not be merged without keeping that difference.
    core.on_any({ok_reply(R"([{"ip_allowlist":null,"projects":[{"id":"p1","name":null}]}])")});
    const auto computers = list_devices().value();
    EXPECT_FALSE(computers[0].ip_allowlist.has_value());
    EXPECT_EQ(computers[0].projects, (std::vector<DeviceProject>{{"p1", std::nullopt}}));
  }
  {
    ScriptedCore core;
    // Only one of the two limits may be null: device_rebind_max then has no value, but a null
    // device_limit fails the reply.
    core.on_any({ok_reply(R"({"device_rebind_max":null,"device_limit":3})")});
    const auto account = get_account().value();
    EXPECT_EQ(account.device_limit, 3);
    EXPECT_FALSE(account.device_rebind_max.has_value());
  }
  // startup has no fixed shape, so an object, a list, a text and a number must each come through
  // as sent. The body is pasted together, for example {"startup":[1]}.
  for (const char* startup : {R"({"a":1})", "[1]", R"("t")", "2"}) {
    ScriptedCore core;
    core.on_any({ok_reply(std::string(R"({"startup":)") + startup + "}")});
    EXPECT_EQ(get_diagnostics()->startup, Json::parse(startup)) << startup;
  }
  {
    ScriptedCore core;
    // A null ms is a step without a time and -4 is kept as it is; a fraction such as 12.5 fails in
    // the table above.
    core.on_any({ok_reply(R"({"steps":[{"key":"k","ms":null,"x":1},{"ms":-4}]})")});
    const auto test = run_self_test().value();
    EXPECT_FALSE(test.steps[0].ms.has_value());
    EXPECT_EQ(test.steps[1].ms, -4);
  }
}

TEST(ServiceReplies, WritersKeepTheirOrderAndNulls) {
  McpProvider provider;
  provider.remote = RemoteInfo{
      "u", {}, "none", std::nullopt, LoginStatus{"authorized", std::nullopt, "a", -5, true}};
  // The whole text is compared, so the order of the keys counts as well: url comes before headers
  // and auth, which sorted keys would break. Members without a value are written as null, not left
  // out.
  EXPECT_EQ(
      provider.remote->to_json().dump(),
      R"({"url":"u","headers":[],"auth":"none","oauth_client_id":null,"login":{"state":"authorized","message":null,"auth_url":"a","expires_at":-5,"has_refresh":true}})");
  EXPECT_EQ(NotificationPrefs{false}.to_json().dump(), R"({"notify_security":false})");
}

// These operations hand back plain Json and check no fields, so an empty body is no failure for
// them.
TEST(ServiceReplies, UntypedAcceptAnyTwoHundredEvenEmpty) {
  const std::function<std::expected<Json, ApiError>()> calls[] = {
      [] { return save_mcp_provider(McpProvider{}, true, std::nullopt); },
      [] { return delete_mcp_provider("x"); },
      [] { return set_mcp_provider_enabled("x", true); },
      [] { return save_remote_mcp(RemoteSave{}); },
      [] { return logout_remote_mcp("x"); },
      [] { return delete_device("d"); },
      [] { return login("a", "b"); },
      [] { return register_account("a", "b", std::nullopt); },
      [] { return verify_email("a", "1"); },
      [] { return forgot_password("a"); },
      [] { return reset_password("a", "1", "n"); },
      [] { return change_password("o", "n"); },
      [] { return delete_account("p"); },
      logout,
  };
  // The last body shows that ok being false does not turn a 2xx reply into an error; a caller who
  // cares must look into the Json.
  for (const char* body : {"", "null", R"({"ok":false})"}) {
    for (std::size_t i = 0; i < std::size(calls); ++i) {
      ScriptedCore core;
      // The calls have no names, so a failure prints the index: 4 is logout_remote_mcp.
      core.on_any({api::RawResponse{204, body}});
      EXPECT_TRUE(calls[i]().has_value()) << i << " " << body;
    }
  }
}

TEST(ServiceReplies, CoreRefusalKeepsItsCodeAndStatus) {
  api_test::ApiHome home;
  ScriptedCore core;
  core.on_any({api::RawResponse{
      400, R"({"error":{"code":"invalid_credentials","message":"邮箱或密码不正确"}})"}});
  const auto refused = login("a@b.c", "secret-pw");
  EXPECT_EQ(refused.error().code, "invalid_credentials");
  EXPECT_EQ(refused.error().status, 400);
  // A refused login is sent once and not repeated.
  EXPECT_EQ(core.sent().size(), 1u);
  EXPECT_EQ(home.log_text().find("secret-pw"), std::string::npos);
}

}  // namespace
}  // namespace api
