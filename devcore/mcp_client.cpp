/*
 * Runs the opening of an MCP session and turns the outcome, failures included, into JSON with
 * user-facing texts. Listing tools takes the same steps over both transports: initialize, wait for
 * its reply, send the initialized notification, then request tools/list. Remote servers get one
 * POST per message and are tied together by the session id header; a local command is spawned with
 * pipes and exchanges one JSON message per line. probe_remote stops after initialize, because it
 * only has to classify the address. Both listings end in tools_result or tools_failure, so callers
 * see one shape.
 */
#include "mcp_client.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "api/json.hpp"
#include "http_client.hpp"
#include "sys/child.hpp"

namespace devcore {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRemoteTimeout = std::chrono::seconds(20);
constexpr auto kLocalTimeout = std::chrono::seconds(20);
constexpr const char* kProtocolVersion = "2025-06-18";
// A command that writes more than this without ending a line is not speaking MCP.
constexpr std::size_t kMaxLineBytes = 4 * 1024 * 1024;

// Ids are fixed per exchange: 1 for initialize and 2 for tools/list. Replies are matched by them,
// so two requests awaiting answers in one exchange need different ids.
Json rpc(int id, const std::string& method, Json params = Json::object()) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

Json initialize_request() {
  return rpc(1, "initialize",
             {{"protocolVersion", kProtocolVersion},
              {"capabilities", Json::object()},
              {"clientInfo", {{"name", "halvane-core"}, {"version", "dev"}}}});
}

// A notification carries no id, so no reply to it is awaited.
const Json kInitialized = {{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}};

// The reply with this id in a JSON body or an event stream.
std::optional<Json> rpc_reply(const std::string& body, int id) {
  // The comparison is on JSON values: the number 1 matches id 1, the string "1" does not, and a
  // message without an id reads as null and is passed over.
  auto matches = [id](const Json& message) {
    return message.is_object() && message.value("id", Json()) == Json(id);
  };
  const auto whole = api::parse_json(body);
  if (matches(whole)) return whole;
  std::istringstream lines(body);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("data:", 0) != 0) continue;
    // Dropping the 5 characters of "data:" may leave a space in front and a carriage return
    // behind; both are whitespace to JSON.
    const auto message = api::parse_json(std::string_view(line).substr(5));
    if (matches(message)) return message;
  }
  return std::nullopt;
}

// "{what}：{detail}", or what alone when there is no detail to follow the colon.
std::string mcp_failure_text(std::string what, const std::string& detail) {
  return detail.empty() ? what : what + "：" + detail;
}

Json tools_failure(const std::string& error, bool login_required = false) {
  return {{"ok", false},
          {"count", 0},
          {"tools", Json::array()},
          {"error", error},
          {"login_required", login_required}};
}

// Anything without a tools array is a failure, and the server's own error message is appended when
// it is a string. Entries that are not objects are left out, so count is the number kept, not the
// number sent.
Json tools_result(const Json& reply) {
  const auto result = reply.value("result", Json::object());
  if (!result.is_object() || !result.contains("tools") || !result["tools"].is_array()) {
    const auto error = reply.value("error", Json::object());
    const auto message = error.is_object() ? error.value("message", Json()) : Json();
    return tools_failure(mcp_failure_text("服务没有给出工具列表",
                                          message.is_string() ? message.get<std::string>() : ""));
  }
  Json tools = Json::array();
  for (const auto& tool : result["tools"]) {
    if (!tool.is_object()) continue;
    tools.push_back({{"name", tool.value("name", "")},
                     {"title", tool.value("title", Json())},
                     {"description", tool.value("description", Json())}});
  }
  return {{"ok", true},
          {"count", tools.size()},
          {"tools", tools},
          {"error", nullptr},
          {"login_required", false}};
}

bool web_address(const std::string& url) {
  for (const std::string scheme : {"https://", "http://"}) {
    if (url.rfind(scheme, 0) == 0 && url.size() > scheme.size()) return true;
  }
  return false;
}

bool plain_http_off_this_computer(const std::string& url) {
  if (url.rfind("http://", 0) != 0) return false;
  for (const std::string local : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
    const auto rest = url.substr(std::min(url.size(), local.size()));
    if (url.rfind(local, 0) == 0 && (rest.empty() || rest[0] == ':' || rest[0] == '/')) {
      return false;
    }
  }
  return true;
}

bool refused(long status) { return status == 401 || status == 403; }

bool asks_for_bearer(const HttpReply& reply) {
  auto text = reply.www_authenticate;
  // Authentication scheme names are case-insensitive, so "Bearer" and "BEARER" both have to match.
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.find("bearer") != std::string::npos;
}

// --- local commands ---

std::optional<std::string> resolve_program(const std::string& executable) {
  if (executable.empty()) return std::nullopt;
  if (executable.find('/') != std::string::npos) {
    // A name with a slash is used as a path and must be absolute, since "./tool" would depend on
    // the core's current folder. Names without one are looked up in the core's own PATH, not in
    // the PATH a service may set in its env.
    if (executable[0] != '/' || ::access(executable.c_str(), X_OK) != 0) return std::nullopt;
    return executable;
  }
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // Relative entries would make the command depend on the core's current folder.
    if (dir.empty() || dir[0] != '/') continue;
    const auto candidate = dir + "/" + executable;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// One line from the command's output, or none once the deadline passes or the output ends.
std::optional<std::string> read_line(int fd, std::string& buffer, Clock::time_point deadline) {
  while (true) {
    // The buffer belongs to the caller and outlives the call: one read may bring several lines,
    // and the bytes after the first newline wait here for the next call.
    const auto newline = buffer.find('\n');
    if (newline != std::string::npos) {
      auto line = buffer.substr(0, newline);
      buffer.erase(0, newline + 1);
      return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || buffer.size() > kMaxLineBytes) return std::nullopt;
    pollfd ready{fd, POLLIN, 0};
    // Timeouts and interrupted polls both go round again; the time left is computed anew at the
    // top, so neither can extend the deadline.
    if (::poll(&ready, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[4096];
    const auto got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) return std::nullopt;
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
}

// dump escapes newlines inside strings, so the added one is the only line end. With SIGPIPE
// ignored in main, a command that has already quit shows up as a failed write and gives false.
bool write_line(int fd, const Json& message) {
  const auto text = message.dump() + "\n";
  return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// Lines that are not the wanted reply, such as notifications or log output, are skipped. The
// deadline covers them all, so a chatty command cannot keep the wait going.
std::optional<Json> await_reply(int fd, std::string& buffer, int id, Clock::time_point deadline) {
  while (auto line = read_line(fd, buffer, deadline)) {
    const auto message = api::parse_json(*line);
    if (message.is_object() && message.value("id", Json()) == Json(id)) return message;
  }
  return std::nullopt;
}

std::expected<sys::Child, std::string> start_command(const Json& provider,
                                                     const std::string& program) {
  sys::SpawnOptions options;
  options.program = program;
  for (const auto& arg : provider.value("args", Json::array())) {
    if (arg.is_string()) options.args.push_back(arg.get<std::string>());
  }
  const auto cwd = provider.value("cwd", Json());
  if (cwd.is_string() && !cwd.get<std::string>().empty()) {
    // Checked up front because env itself would start successfully and then exit, which the user
    // would only see as a program that does not answer.
    if (!std::filesystem::is_directory(cwd.get<std::string>())) {
      return std::unexpected(mcp_failure_text("工作目录不存在", cwd.get<std::string>()));
    }
    // env(1) changes the folder and runs the program without a shell; a path with "=" would
    // read as a variable there.
    if (program.find('=') != std::string::npos) return std::unexpected("程序路径里不能有 =");
    // With cwd "/srv", program "/bin/tool" and argument "a", this runs /usr/bin/env -C /srv --
    // /bin/tool a.
    options.args.insert(options.args.begin(), {"-C", cwd.get<std::string>(), "--", program});
    options.program = "/usr/bin/env";
  }
  const auto env = provider.value("env", Json::object());
  for (const auto& [name, value] : env.items()) {
    if (value.is_string()) options.env.emplace_back(name, value.get<std::string>());
  }
  options.in = sys::Stdio::pipe;
  options.out = sys::Stdio::pipe;
  options.err = sys::Stdio::null;
  options.own_process_group = true;
  auto child = sys::spawn(options);
  if (!child) return std::unexpected(mcp_failure_text("无法启动程序", child.error().message()));
  return std::move(*child);
}

}  // namespace

Json probe_remote(const std::string& url, const HeaderValues& headers) {
  Json result = {
      {"ok", false}, {"kind", ""}, {"message", ""}, {"warning", nullptr}, {"server_name", nullptr}};
  if (!web_address(url)) {
    result["message"] = "地址应以 https:// 或 http:// 开头";
    return result;
  }
  if (plain_http_off_this_computer(url)) {
    result["warning"] = "这个地址没有加密（http），请求头会以明文发送";
  }
  const auto reply = post_json(url, headers, initialize_request().dump(), kRemoteTimeout);
  // The order of the cases matters: the OAuth case is a narrower form of the refusal after it, and
  // the body is only parsed once the status is known to be 2xx.
  if (!reply) {
    result["message"] = mcp_failure_text("无法连接", reply.error());
  } else if (refused(reply->status) && asks_for_bearer(*reply) &&
             !headers.contains("Authorization")) {
    // Counts as ok because the address works and only the login is missing. If an Authorization
    // header was sent, the same refusal ends as auth_required, since those credentials were turned
    // down.
    result["ok"] = true;
    result["kind"] = "oauth";
    result["message"] = "这个服务需要 OAuth 登录，保存后在服务列表里登录";
  } else if (refused(reply->status)) {
    result["kind"] = "auth_required";
    result["message"] = "服务器要求身份验证，请在请求头里填写正确的凭据（如 Authorization）";
  } else if (reply->status / 100 != 2) {
    // Redirects land here too, because post_json does not follow them.
    result["message"] = "服务器返回 HTTP " + std::to_string(reply->status);
  } else if (const auto answer = rpc_reply(reply->body, 1); answer && answer->contains("result")) {
    result["ok"] = true;
    result["kind"] = "open";
    result["message"] = "连接成功";
    const auto info = (*answer)["result"].value("serverInfo", Json::object());
    if (info.is_object() && info.contains("name")) result["server_name"] = info["name"];
  } else {
    result["message"] = "地址可以访问，但回答的不是 MCP";
  }
  return result;
}

// Makes up to three requests in turn, each with its own 20-second limit, so a slow server can hold
// the caller for close to 60 seconds.
Json remote_tools(const std::string& url, const HeaderValues& headers, bool oauth) {
  auto opened = post_json(url, headers, initialize_request().dump(), kRemoteTimeout);
  if (!opened) return tools_failure(mcp_failure_text("无法连接", opened.error()));
  if (refused(opened->status)) {
    return oauth ? tools_failure("登录已失效，请重新登录", true)
                 : tools_failure("服务器拒绝了访问，请检查请求头");
  }
  if (opened->status / 100 != 2 || !rpc_reply(opened->body, 1)) {
    return tools_failure("服务器返回 HTTP " + std::to_string(opened->status));
  }
  // A server that hands out a session id expects it on every later request; one that gives none
  // gets the caller's headers unchanged.
  auto session = headers;
  if (!opened->session_id.empty()) session["Mcp-Session-Id"] = opened->session_id;
  (void)post_json(url, session, kInitialized.dump(), kRemoteTimeout);
  const auto listed = post_json(url, session, rpc(2, "tools/list").dump(), kRemoteTimeout);
  if (!listed) return tools_failure(mcp_failure_text("无法连接", listed.error()));
  const auto answer = rpc_reply(listed->body, 2);
  if (!answer) return tools_failure("服务器返回 HTTP " + std::to_string(listed->status));
  return tools_result(*answer);
}

Json local_tools(const Json& provider) {
  const auto executable = provider.value("executable", "");
  const auto program = resolve_program(executable);
  if (!program) return tools_failure(mcp_failure_text("找不到程序", executable));
  auto child = start_command(provider, *program);
  if (!child) return tools_failure(child.error());
  // One deadline for the whole exchange: if initialize takes 15 seconds, 5 remain for the tool
  // list.
  const auto deadline = Clock::now() + kLocalTimeout;
  std::string buffer;
  std::optional<Json> answer;
  const int in = child->stdin_fd();
  const int out = child->stdout_fd();
  // The chain stops at the first failed step, so the list is requested only after the command has
  // answered initialize.
  if (write_line(in, initialize_request()) && await_reply(out, buffer, 1, deadline) &&
      write_line(in, kInitialized) && write_line(in, rpc(2, "tools/list"))) {
    answer = await_reply(out, buffer, 2, deadline);
  }
  (void)child->kill(SIGTERM);
  // The child is moved away here, so its descriptors in and out must not be used below. This point
  // is reached whether or not an answer came, so the command is stopped in both cases.
  sys::reap_in_background(std::move(*child));
  if (!answer) return tools_failure(mcp_failure_text("程序没有按 MCP 回答", executable));
  return tools_result(*answer);
}

}  // namespace devcore
