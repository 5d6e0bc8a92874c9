#include "server.hpp"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "api/json.hpp"

namespace devcore {
namespace {

constexpr int kPort = 7616;
constexpr int kWorkers = 32;

bool bearer_matches(const httplib::Request& request, const std::string& token) {
  const auto header = request.get_header_value("Authorization");
  const std::string expected = "Bearer " + token;
  if (header.size() != expected.size()) return false;
  unsigned char differ = 0;
  for (std::size_t i = 0; i < header.size(); ++i) differ |= header[i] ^ expected[i];
  return differ == 0;
}

void send(httplib::Response& response, const Reply& reply) {
  response.status = reply.status;
  auto text = reply.body.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (!reply.chunked) {
    response.set_content(std::move(text), "application/json");
    return;
  }
  // Two chunks, so a client has to join them.
  response.set_chunked_content_provider(
      "application/json", [text = std::move(text)](std::size_t, httplib::DataSink& sink) {
        const auto half = text.size() / 2;
        sink.write(text.data(), half);
        sink.write(text.data() + half, text.size() - half);
        sink.done();
        return true;
      });
}

// Values a request may carry that must not land in a file in the clear.
bool is_secret_key(const std::string& key) {
  static const char* const kSecretKeys[] = {"password", "old_password",       "new_password",
                                            "code",     "invite_code",        "env",
                                            "headers",  "oauth_client_secret"};
  for (const char* secret : kSecretKeys) {
    if (key == secret) return true;
  }
  return false;
}

Json redacted(const Json& value) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& element : value) out.push_back(redacted(element));
    return out;
  }
  if (!value.is_object()) return value;
  Json out = Json::object();
  for (const auto& [key, member] : value.items()) {
    out[key] = is_secret_key(key) ? Json("<redacted>") : redacted(member);
  }
  return out;
}

}  // namespace

// Every request that passed the bearer check, one JSON line each, for tests to look at.
class RequestRecord {
 public:
  explicit RequestRecord(std::filesystem::path file) : file_(std::move(file)) {}
  void add(const Call& call) {
    Json line{{"method", call.method},
              {"path", call.path},
              {"query", call.query},
              {"body", call.body ? redacted(*call.body) : Json()}};
    std::lock_guard lock(mutex_);
    std::ofstream(file_, std::ios::app)
        << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  }

 private:
  std::filesystem::path file_;
  std::mutex mutex_;
};

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One level of %XX decoding: "%252F" stays "%2F", as the client encoded the id exactly once.
std::string percent_decoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int high = i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
    const int low = high >= 0 ? hex_value(text[i + 2]) : -1;
    if (text[i] == '%' && low >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The path as the client sent it. cpp-httplib decodes the path before it routes, which turns
// an id's "%2F" into a "/" that no longer matches the route.
std::string raw_path(const httplib::Request& request) {
  return request.target.substr(0, request.target.find('?'));
}

struct CompiledRoute {
  std::string method;
  std::regex pattern;
  Routes::Handler handler;
};

// Matched on the raw path; each captured id is decoded once, on its own.
std::optional<Call> call_of(const httplib::Request& request, const CompiledRoute& route) {
  const std::string path = raw_path(request);
  std::smatch matches;
  if (route.method != request.method || !std::regex_match(path, matches, route.pattern)) {
    return std::nullopt;
  }
  Call call{request.method, path, {}, {}, std::nullopt};
  for (std::size_t i = 1; i < matches.size(); ++i)
    call.params.push_back(percent_decoded(matches[i]));
  for (const auto& [key, value] : request.params) call.query.emplace(key, value);
  return call;
}

// A member of the wrong kind that a handler reads without looking is the sender's fault.
Reply answer(const Routes::Handler& handler, const Call& call) {
  try {
    return handler(call);
  } catch (const Json::type_error&) {
    return Reply::invalid_request("请求内容中有类型不对的字段");
  }
}

}  // namespace

struct Server::Impl {
  explicit Impl(const std::filesystem::path& data_dir)
      : record(data_dir / "devcore-requests.jsonl") {}
  httplib::Server http;
  RequestRecord record;
};

Server::Server(const Routes& routes, std::string token)
    : impl_(std::make_unique<Impl>(routes.data_dir)) {
  auto& http = impl_->http;
  http.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  http.set_keep_alive_max_count(1);
  // The library's SO_REUSEPORT would let a second core share the port with this one; a port that
  // only closed connections still hold is taken again at once all the same.
  http.set_socket_options([](socket_t sock) {
    const int on = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  });
  http.set_pre_routing_handler(
      [token](const httplib::Request& request, httplib::Response& response) {
        if (bearer_matches(request, token)) return httplib::Server::HandlerResponse::Unhandled;
        send(response, Reply::error(401, "local_token_invalid", "本机访问凭据已失效"));
        return httplib::Server::HandlerResponse::Handled;
      });
  http.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty() && response.status == 404) {
      send(response, Reply::error(404, "not_found", "没有这个接口"));
    }
  });
  auto compiled = std::make_shared<std::vector<CompiledRoute>>();
  for (const auto& route : routes.routes()) {
    compiled->push_back({route.method, std::regex(route.pattern), route.handler});
  }
  auto handler = [compiled, &record = impl_->record](const httplib::Request& request,
                                                     httplib::Response& response) {
    for (const auto& route : *compiled) {
      auto call = call_of(request, route);
      if (!call) continue;
      if (!request.body.empty()) {
        auto body = api::parse_json(request.body);
        if (body.is_discarded()) {
          send(response, Reply::invalid_request("请求内容不是有效的 JSON"));
          return;
        }
        call->body = std::move(body);
      }
      record.add(*call);
      send(response, answer(route.handler, *call));
      return;
    }
    send(response, Reply::error(404, "not_found", "没有这个接口"));
  };
  // Every path reaches the one dispatcher above, a decoded line break included.
  const std::string any_path = "[\\s\\S]*";
  http.Get(any_path, handler);
  http.Post(any_path, handler);
  http.Put(any_path, handler);
  http.Delete(any_path, handler);
}

Server::~Server() = default;

bool Server::bind() { return impl_->http.bind_to_port("127.0.0.1", kPort); }

void Server::serve() { impl_->http.listen_after_bind(); }

void Server::stop() {
  // A stop before serving has begun would be lost and leave the core running.
  while (!impl_->http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  impl_->http.stop();
}

}  // namespace devcore
