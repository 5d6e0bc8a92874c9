/*
 * Runs a small HTTP server on the loopback address that offers an OAuth consent page and two
 * sample MCP endpoints, one open and one asking for a bearer token. The constructor registers the
 * routes, `start` binds a port and serves from a thread of its own, and the destructor stops and
 * joins it. Handlers reach the shared state through its lock and hold a reference to it, so the
 * `DevState` must outlive the gateway.
 */
#include "gateway.hpp"

#include <httplib.h>

#include <thread>

#include "api/json.hpp"
#include "mcp_services.hpp"
#include "routes.hpp"

namespace devcore {
namespace {

constexpr const char* kSampleServer = "halvane-sample";

// Covers both quote characters, so the result can also stand inside an attribute value, as in the
// hidden field of `consent_page`.
std::string html_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Inserts both texts as they are, so callers escape whatever comes from outside.
std::string page(std::string_view title, std::string_view body) {
  return "<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" +
         std::string(title) + "</title></head><body><h1>" + std::string(title) + "</h1>" +
         std::string(body) + "</body></html>";
}

// `service` must hold a `remote` object, as `[]` on a const Json cannot create a missing member.
std::string consent_page(const Json& service, const std::string& key) {
  const auto name = html_escaped(service.value("name", service.value("id", "")));
  const auto client = service["remote"].value("oauth_client_id", Json());
  const auto form = [&key](const char* decision, const char* label) {
    return "<form method=\"post\" action=\"/oauth/authorize\" style=\"display:inline\">"
           "<input type=\"hidden\" name=\"request\" value=\"" +
           html_escaped(key) + "\"><input type=\"hidden\" name=\"decision\" value=\"" + decision +
           "\"><button type=\"submit\">" + label + "</button></form>";
  };
  std::string body = "<p>Halvane 请求访问 MCP 服务「" + name + "」。</p>";
  if (client.is_string()) body += "<p>客户端：" + html_escaped(client.get<std::string>()) + "</p>";
  return page("授权 Halvane", body + form("approve", "允许") + " " + form("deny", "拒绝"));
}

void send_html(httplib::Response& response, int status, const std::string& html) {
  response.status = status;
  response.set_content(html, "text/html; charset=utf-8");
}

Json sample_tools() {
  return Json::array({{{"name", "echo"}, {"title", "回声"}, {"description", "原样返回输入的文字"}},
                      {{"name", "now"}, {"title", "现在几点"}, {"description", "返回当前时间"}}});
}

// A minimal MCP server over HTTP: initialize and tools/list, notifications accepted.
void answer_mcp(const httplib::Request& request, httplib::Response& response) {
  const auto message = api::parse_json(request.body);
  if (!message.is_object()) {
    response.status = 400;
    return;
  }
  // A message without `id` is a JSON-RPC notification: it gets 202 and no reply body, whatever its
  // method.
  if (!message.contains("id")) {
    response.status = 202;
    return;
  }
  const auto method = message.value("method", "");
  Json reply = {{"jsonrpc", "2.0"}, {"id", message["id"]}};
  if (method == "initialize") {
    reply["result"] = {{"protocolVersion", "2025-06-18"},
                       {"capabilities", {{"tools", Json::object()}}},
                       {"serverInfo", {{"name", kSampleServer}, {"version", "1"}}}};
  } else if (method == "tools/list") {
    reply["result"] = {{"tools", sample_tools()}};
  } else {
    reply["error"] = {{"code", -32601}, {"message", "method not found"}};
  }
  response.set_header("Mcp-Session-Id", "sample");
  response.set_content(reply.dump(), "application/json");
}

std::string bearer_of(const httplib::Request& request) {
  const auto header = request.get_header_value("Authorization");
  constexpr std::string_view kBearer = "Bearer ";
  // Searching backwards from position 0 tests just the start: `Bearer abc` gives `abc`, and a
  // header that begins otherwise gives an empty text.
  return header.rfind(kBearer, 0) == 0 ? header.substr(kBearer.size()) : std::string();
}

}  // namespace

// The thread runs inside `http`, so it has to be joined before this struct is destroyed.
struct Gateway::Impl {
  httplib::Server http;
  std::thread thread;
};

Gateway::Gateway(DevState& state) : impl_(std::make_unique<Impl>()) {
  auto& http = impl_->http;
  http.Get("/oauth/authorize",
           [&state](const httplib::Request& request, httplib::Response& response) {
             const auto key = request.get_param_value("request");
             // The page is built under the lock because `service` points into the document. Just
             // text leaves the lambda, and an empty one means no login is pending for the key.
             const auto html = state.read([&](const Json& document) {
               const auto* service = pending_login(document, key);
               return service ? consent_page(*service, key) : std::string();
             });
             if (html.empty()) {
               send_html(response, 404, page("授权链接已失效", "<p>请回到 Halvane 重新登录。</p>"));
             } else {
               send_html(response, 200, html);
             }
           });
  http.Post(
      "/oauth/authorize", [&state](const httplib::Request& request, httplib::Response& response) {
        httplib::Params form;
        httplib::detail::parse_query_text(request.body, form);
        const auto field = [&form](const char* name) {
          const auto found = form.find(name);
          return found == form.end() ? std::string() : found->second;
        };
        // Any value but `approve`, a missing field included, counts as a refusal.
        const bool approved = field("decision") == "approve";
        const auto id = state.update([&](Json& document) {
          // Looked up again, since the login may have ended after the page was shown. The id is
          // copied out because the pointer may be used only under the lock.
          auto* service = pending_login(document, field("request"));
          if (!service) return std::string();
          settle_login(*service, approved);
          return service->value("id", "");
        });
        if (id.empty()) {
          send_html(response, 404, page("授权链接已失效", "<p>请回到 Halvane 重新登录。</p>"));
          return;
        }
        dev_log("OAuth login of MCP service " + id + (approved ? " approved" : " refused"));
        send_html(response, 200,
                  page(approved ? "已授权" : "已拒绝", "<p>可以关闭这个页面，回到 Halvane。</p>"));
      });
  http.Post("/mcp/open", answer_mcp);
  http.Post("/mcp/oauth", [this, &state](const httplib::Request& request,
                                         httplib::Response& response) {
    const auto token = bearer_of(request);
    if (!state.read([&](const Json& document) { return access_token_valid(document, token); })) {
      response.status = 401;
      // Tells the client where the metadata is, which in turn names the authorization server.
      // `url_` is read when a request comes, since `start` sets it after the routes are
      // registered.
      response.set_header("WWW-Authenticate", "Bearer resource_metadata=\"" + url_ +
                                                  "/.well-known/oauth-protected-resource\"");
      return;
    }
    answer_mcp(request, response);
  });
  http.Get("/.well-known/oauth-protected-resource",
           [this](const httplib::Request&, httplib::Response& response) {
             const Json metadata = {{"resource", url_ + "/mcp/oauth"},
                                    {"authorization_servers", Json::array({url_})}};
             response.set_content(metadata.dump(), "application/json");
           });
}

Gateway::~Gateway() {
  // No thread means `start` was not called or failed, so there is nothing to stop.
  if (!impl_->thread.joinable()) return;
  // A stop before serving has begun would be lost; a listener that never began ends anyway.
  for (int wait = 0; wait < 200 && !impl_->http.is_running(); ++wait) {
    // 200 rounds of 5 ms keep this wait to about one second.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // `listen_after_bind` returns once the server stops, so joining first would block.
  impl_->http.stop();
  impl_->thread.join();
}

bool Gateway::start() {
  const int port = impl_->http.bind_to_any_port("127.0.0.1");
  if (port <= 0) return false;
  // Set before the thread starts, as the handlers read it without a lock. Binding here and not in
  // the thread makes the port known by now and lets a failure reach the caller.
  url_ = "http://127.0.0.1:" + std::to_string(port);
  impl_->thread = std::thread([this] { impl_->http.listen_after_bind(); });
  return true;
}

}  // namespace devcore
