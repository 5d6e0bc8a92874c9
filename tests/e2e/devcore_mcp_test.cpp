// MCP services against the development core: a local command really started with its
// variables and working folder, remote addresses probed over HTTP, and the OAuth login of a
// remote service completed on the core's own authorisation page.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "api/diagnostics.hpp"
#include "api/mcp.hpp"
#include "api/request.hpp"
#include "core_session.hpp"
#include "support/test_secrets.hpp"
#include "support/web_page.hpp"

namespace {

using test_secrets::kClientSecret;
using test_secrets::kEnvValue;
using test_secrets::kHeaderValue;

// A local MCP server in shell: its tools tell the folder it runs in and a variable's value; with
// LIST_ERROR set it answers the tool list with that JSON-RPC error instead.
constexpr const char* kScript = R"(#!/bin/sh
while IFS= read -r line; do
  case "$line" in
    *'"method":"initialize"'*)
      printf '%s\n' '{"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-06-18","capabilities":{"tools":{}},"serverInfo":{"name":"script"}}}' ;;
    *'"method":"tools/list"'*)
      if [ -n "$LIST_ERROR" ]; then printf '{"jsonrpc":"2.0","id":2,"error":%s}\n' "$LIST_ERROR"; exit; fi
      printf '{"jsonrpc":"2.0","id":2,"result":{"tools":[{"name":"where","description":"%s"},{"name":"greet","title":"%s"}]}}\n' "$PWD" "$GREETING" ;;
  esac
done
)";

// Drives the core's MCP services from saving to use: a shell script started as a local server,
// addresses probed over HTTP, and OAuth logins approved, denied or cancelled through the core's
// own page. A service has to be saved before its tools can be listed or a login started, and it is
// known by its id from then on. The core's gateway serves both the sample MCP endpoints and the
// authorisation page, so the tests need no outside server. Failures to run a service come back
// inside a successful reply, while unknown ids and bad input are errors with a status.
class DevCoreMcp : public e2e::CoreSession {
 protected:
  std::string script() {
    const auto path = folder("bin") / "mcp-script";
    // The temporary stream is closed at the end of the statement. That matters because Linux
    // refuses to execute a file that is still open for writing.
    std::ofstream(path) << kScript;
    ::chmod(path.c_str(), 0755);
    return path.string();
  }

  // The base address is read from the running core, so no port is written into the tests.
  std::string gateway() const { return api::get_diagnostics().value().gateway_url; }

  // The service carries two secrets, a header value and a client secret, which the login test
  // later searches for. Its name holds angle brackets so that the same test can see them escaped
  // on the page.
  api::RemoteSave remote(const std::string& url) const {
    return api::RemoteSave{
        "remote", "远程 <示例>", url,          true, {{"X-API-Key", kHeaderValue}},
        "oauth",  "client-1",    kClientSecret};
  }

  // The request key of a login's authorisation page.
  static std::string request_key(const std::string& auth_url) {
    // The 8 is the length of "request=", so an address ending in "?request=ab12" gives "ab12".
    // Everything up to the end is taken, so the key has to be the last parameter.
    return auth_url.substr(auth_url.find("request=") + 8);
  }

  std::string file_text(const std::filesystem::path& path) const {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
  }
};

TEST_F(DevCoreMcp, LocalServiceRunsWithItsVariablesAndFolder) {
  start();
  api::McpProvider service;
  service.id = "script";
  service.name = "脚本";
  service.executable = script();
  service.cwd = folder("work").string();
  ASSERT_TRUE(api::save_mcp_provider(service, true, api::KeptValues{{"GREETING", kEnvValue}}));

  const auto listed = api::list_mcp_providers().value();
  ASSERT_EQ(listed.size(), 1u);
  // The list gives the names of the variables, not their values.
  EXPECT_EQ(listed[0].env_keys, std::vector<std::string>{"GREETING"});
  EXPECT_EQ(listed[0].enabled, true);
  EXPECT_EQ(listed[0].cwd, service.cwd);
  EXPECT_FALSE(listed[0].remote.has_value());

  auto tools = api::list_provider_tools("script").value();
  ASSERT_TRUE(tools.ok) << tools.error.value_or("");
  // The count is asserted, not just expected, because the lines below index both tools.
  ASSERT_EQ(tools.count, 2u);
  EXPECT_EQ(tools.tools[0].name, "where");
  // The script puts $PWD into this description, so a match proves that the process was started in
  // the service's folder.
  EXPECT_EQ(tools.tools[0].description, service.cwd);
  // The title is $GREETING as the script saw it, which proves that the saved value reached its
  // environment.
  EXPECT_EQ(tools.tools[1].title, kEnvValue);

  // Saved again without values, the variable it still names keeps its value.
  service.env_keys = {"GREETING"};
  ASSERT_TRUE(api::save_mcp_provider(service, true, std::nullopt));
  EXPECT_EQ(api::list_provider_tools("script").value().tools.at(1).title, kEnvValue);
  // As the form saves it: a null value keeps the stored one, beside a new variable.
  service.env_keys = {"GREETING", "OTHER"};
  ASSERT_TRUE(api::save_mcp_provider(service, true,
                                     api::KeptValues{{"GREETING", std::nullopt}, {"OTHER", "x"}}));
  EXPECT_EQ(api::list_provider_tools("script").value().tools.at(1).title, kEnvValue);
  // A save replaces the list of names, so the new variable appears beside the kept one.
  EXPECT_EQ(api::list_mcp_providers().value().at(0).env_keys,
            (std::vector<std::string>{"GREETING", "OTHER"}));

  ASSERT_TRUE(api::set_mcp_provider_enabled("script", false));
  EXPECT_EQ(api::list_mcp_providers().value().at(0).enabled, false);
  // Listing the tools of a disabled service is still a successful call. The refusal is carried by
  // ok and error, so value() holds here.
  tools = api::list_provider_tools("script").value();
  EXPECT_FALSE(tools.ok);
  EXPECT_EQ(tools.error, "这个服务已关闭");

  ASSERT_TRUE(api::delete_mcp_provider("script"));
  EXPECT_TRUE(api::list_mcp_providers().value().empty());
  // Deleting twice is an error, not a silent success, and the other calls answer 404 for the
  // removed id in the same way.
  EXPECT_EQ(api::delete_mcp_provider("script").error().status, 404);
  EXPECT_EQ(api::list_provider_tools("script").error().status, 404);
  EXPECT_EQ(api::set_mcp_provider_enabled("script", true).error().status, 404);
}

TEST_F(DevCoreMcp, ServicesThatCannotRunOrBeSaved) {
  start();
  api::McpProvider missing;
  missing.id = "missing";
  missing.executable = "no-such-mcp-server";
  // Saving does not check that the program exists. The problem shows only when the tools are
  // listed.
  ASSERT_TRUE(api::save_mcp_provider(missing, true, std::nullopt));
  const auto tools = api::list_provider_tools("missing").value();
  EXPECT_FALSE(tools.ok);
  EXPECT_EQ(tools.error, "找不到程序：no-such-mcp-server");

  // The command must answer as MCP; one that does not is reported, not waited on forever.
  api::McpProvider mute = missing;
  mute.id = "mute";
  // This program exits at once without printing anything, so the core gets no answer to its first
  // message.
  mute.executable = "/bin/true";
  ASSERT_TRUE(api::save_mcp_provider(mute, true, std::nullopt));
  EXPECT_EQ(api::list_provider_tools("mute").value().error, "程序没有按 MCP 回答：/bin/true");

  // The server's own message follows the colon; without one there is no colon.
  api::McpProvider refusing = missing;
  refusing.id = "refusing";
  refusing.executable = script();
  // Only a message that is non-empty text is shown after the colon. A missing one, an empty one
  // and the number 7 all give the bare sentence.
  const std::pair<std::string, std::string> list_errors[] = {
      {R"({"code":-32601,"message":"Method not found"})", "服务没有给出工具列表：Method not found"},
      {R"({"code":-32601})", "服务没有给出工具列表"},
      {R"({"code":-32601,"message":""})", "服务没有给出工具列表"},
      {R"({"code":-32601,"message":7})", "服务没有给出工具列表"},
  };
  for (const auto& [error, shown] : list_errors) {
    // Saving under the same id replaces the variable, so each pass starts the script with its own
    // LIST_ERROR and no service is added.
    ASSERT_TRUE(api::save_mcp_provider(refusing, true, api::KeptValues{{"LIST_ERROR", error}}));
    EXPECT_EQ(api::list_provider_tools("refusing").value().error, shown) << error;
  }

  struct Refused {
    const char* name;
    api::Json body;
    const char* path;
  };
  // The bodies are posted raw because the typed calls could not express some of them, such as a
  // variable whose value is the number 1.
  const Refused refused[] = {
      {"dots id", {{"id", ".."}, {"executable", "/bin/true"}}, "/v1/mcp/providers"},
      {"no program", {{"id", "x"}, {"executable", ""}}, "/v1/mcp/providers"},
      {"variable not text",
       {{"id", "x"}, {"executable", "/bin/true"}, {"env", {{"A", 1}}}},
       "/v1/mcp/providers"},
      {"remote dots id", {{"id", "."}, {"url", "https://m/x"}, {"auth", "none"}}, "/v1/mcp/remote"},
      {"remote not web",
       {{"id", "r"}, {"url", "file:///etc/passwd"}, {"auth", "none"}},
       "/v1/mcp/remote"},
      {"remote auth", {{"id", "r"}, {"url", "https://m/x"}, {"auth", "basic"}}, "/v1/mcp/remote"},
  };
  for (const auto& row : refused) {
    const auto reply = api::request_json("POST", row.path, row.body);
    ASSERT_FALSE(reply.has_value()) << row.name;
    EXPECT_EQ(reply.error().status, 400) << row.name;
  }
  // The three are "missing", "mute" and "refusing". None of the refused bodies left a service
  // behind, and the repeated saves of "refusing" count once.
  EXPECT_EQ(api::list_mcp_providers().value().size(), 3u);
}

TEST_F(DevCoreMcp, ProbeTellsWhatAnAddressNeeds) {
  start();
  const auto base = gateway();
  // rfind with position 0 matches only at the start, so this is a prefix check. The rows below
  // rely on a loopback address, since they expect no warning about plain http.
  ASSERT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << base;
  struct Row {
    std::string url;
    api::TextMap headers;
    bool ok;
    std::string kind;
  };
  // The same OAuth address appears twice. Without a header the probe succeeds and says that a
  // login is needed; with a bearer token the server rejects, it fails as "auth_required". The last
  // two rows never reach an MCP server, so their kind stays empty.
  const Row rows[] = {
      {base + "/mcp/open", {}, true, "open"},
      {base + "/mcp/oauth", {}, true, "oauth"},
      {base + "/mcp/oauth", {{"Authorization", "Bearer not-a-token"}}, false, "auth_required"},
      {"http://127.0.0.1:9/mcp", {}, false, ""},
      {"ftp://example.com/mcp", {}, false, ""},
  };
  for (const auto& row : rows) {
    // An unreachable address does not make the call fail: value() holds for every row, and the
    // outcome is in ok, kind and message.
    const auto probe = api::probe_remote_mcp(row.url, row.headers).value();
    EXPECT_EQ(probe.ok, row.ok) << row.url << ": " << probe.message;
    EXPECT_EQ(probe.kind, row.kind) << row.url;
    EXPECT_FALSE(probe.message.empty()) << row.url;
    EXPECT_FALSE(probe.warning.has_value()) << row.url;
  }
  EXPECT_EQ(api::probe_remote_mcp(base + "/mcp/open", {}).value().server_name, "halvane-sample");
  // A refused connection is explained in words a user can act on, not as a system error code.
  EXPECT_EQ(api::probe_remote_mcp("http://127.0.0.1:9/mcp", {}).value().message,
            "无法连接：服务器拒绝连接或没有运行");
  // Plain http off this computer would send the headers in the clear.
  EXPECT_TRUE(api::probe_remote_mcp("http://192.0.2.1:9/mcp", {}).value().warning.has_value());
}

TEST_F(DevCoreMcp, OAuthLoginCompletesOnTheLocalPage) {
  start();
  const auto base = gateway();
  ASSERT_TRUE(api::save_remote_mcp(remote(base + "/mcp/oauth")));

  const auto listed = api::list_mcp_providers().value().at(0);
  ASSERT_TRUE(listed.remote.has_value());
  // As with a local service's variables, the headers are listed by name only.
  EXPECT_EQ(listed.remote->headers, std::vector<std::string>{"X-API-Key"});
  EXPECT_EQ(listed.remote->auth, "oauth");
  EXPECT_EQ(listed.remote->oauth_client_id, "client-1");
  // A saved OAuth service has no login until one is started.
  EXPECT_FALSE(listed.remote->login.has_value());
  auto tools = api::list_provider_tools("remote").value();
  EXPECT_FALSE(tools.ok);
  // This flag sets a missing login apart from other reasons for ok being false.
  EXPECT_TRUE(tools.login_required);

  const auto auth_url = api::start_remote_mcp_login("remote").value().auth_url;
  ASSERT_EQ(auth_url.rfind(base + "/oauth/authorize?request=", 0), 0u) << auth_url;
  auto login = api::get_remote_mcp_login("remote").value();
  EXPECT_EQ(login.state, "pending");
  // While the login is pending its status repeats the address, so the page can be opened again
  // without starting over.
  EXPECT_EQ(login.auth_url, auth_url);

  const auto consent = test_support::open_page(auth_url).value();
  EXPECT_EQ(consent.status, 200);
  EXPECT_NE(consent.body.find("远程 &lt;示例&gt;"), std::string::npos) << "the name is escaped";
  // The page names the service but must not carry the client secret, since it is shown in a
  // browser.
  EXPECT_EQ(consent.body.find(kClientSecret), std::string::npos);
  // The form sends back the key from the address, which is how the core ties the decision to this
  // login.
  const auto approved = test_support::submit_form(
      base + "/oauth/authorize", {{"request", request_key(auth_url)}, {"decision", "approve"}});
  EXPECT_EQ(approved.value().status, 200);

  login = api::get_remote_mcp_login("remote").value();
  EXPECT_EQ(login.state, "authorized");
  EXPECT_TRUE(login.has_refresh);
  // Once the login is settled there is no page left to open, so the address is gone from the
  // status.
  EXPECT_FALSE(login.auth_url.has_value());
  // Both sides are seconds since the epoch. A missing expiry becomes 0 and fails the check.
  EXPECT_GT(login.expires_at.value_or(0), std::time(nullptr));
  EXPECT_EQ(api::list_mcp_providers().value().at(0).remote->login->state, "authorized");
  tools = api::list_provider_tools("remote").value();
  ASSERT_TRUE(tools.ok) << tools.error.value_or("");
  EXPECT_EQ(tools.count, 2u);
  EXPECT_EQ(tools.tools.at(0).name, "echo");

  // The page of a settled login cannot be used again.
  EXPECT_EQ(test_support::open_page(auth_url).value().status, 404);

  // Logging out ends the login but keeps the service: its state goes back to "none", and listing
  // its tools asks for a login again.
  ASSERT_TRUE(api::logout_remote_mcp("remote"));
  EXPECT_EQ(api::get_remote_mcp_login("remote").value().state, "none");
  EXPECT_TRUE(api::list_provider_tools("remote").value().login_required);

  // The raw reply is searched, not the parsed list, so a secret in a field the typed reader
  // ignores would be found too.
  const auto listing = api::request_json("GET", "/v1/mcp/providers").value().dump();
  const auto record = file_text(data_dir_ / "devcore-requests.jsonl");
  for (const auto* secret : {kClientSecret, kHeaderValue}) {
    EXPECT_EQ(listing.find(secret), std::string::npos) << "the list shows a secret";
    EXPECT_EQ(record.find(secret), std::string::npos) << "the request record holds a secret";
  }
}

TEST_F(DevCoreMcp, RefusedCancelledAndMisdirectedLogins) {
  start();
  const auto base = gateway();
  ASSERT_TRUE(api::save_remote_mcp(remote(base + "/mcp/oauth")));
  // A service without authentication stands beside the OAuth one, for the checks at the end that
  // it neither needs nor accepts a login.
  ASSERT_TRUE(api::save_remote_mcp(api::RemoteSave{
      "plain", "p", base + "/mcp/open", std::nullopt, {}, "none", std::nullopt, std::nullopt}));

  auto auth_url = api::start_remote_mcp_login("remote").value().auth_url;
  // An unknown key is refused and leaves the pending login alone: the denial that follows still
  // finds it.
  EXPECT_EQ(test_support::submit_form(base + "/oauth/authorize",
                                      {{"request", "0123"}, {"decision", "approve"}})
                ->status,
            404);
  // Denying is a valid answer, so the page replies 200. The refusal shows in the login's state,
  // which becomes "failed" with a message.
  EXPECT_EQ(test_support::submit_form(base + "/oauth/authorize",
                                      {{"request", request_key(auth_url)}, {"decision", "deny"}})
                ->status,
            200);
  auto login = api::get_remote_mcp_login("remote").value();
  EXPECT_EQ(login.state, "failed");
  EXPECT_EQ(login.message, "授权被拒绝");

  // Cancelling a pending login ends its page too.
  auth_url = api::start_remote_mcp_login("remote").value().auth_url;
  ASSERT_TRUE(api::logout_remote_mcp("remote"));
  EXPECT_EQ(test_support::submit_form(base + "/oauth/authorize",
                                      {{"request", request_key(auth_url)}, {"decision", "approve"}})
                ->status,
            404);
  // A cancelled login ends as "none", not as "failed": there is nothing to report to the user.
  EXPECT_EQ(api::get_remote_mcp_login("remote").value().state, "none");

  // The service exists but has no OAuth settings, which is a different error from the 404 for an
  // unknown id on the next line.
  EXPECT_EQ(api::start_remote_mcp_login("plain").error().code, "oauth_not_configured");
  EXPECT_EQ(api::start_remote_mcp_login("nobody").error().status, 404);
  const auto open = api::list_provider_tools("plain").value();
  EXPECT_TRUE(open.ok) << open.error.value_or("");
  EXPECT_EQ(open.count, 2u);
}

}  // namespace
