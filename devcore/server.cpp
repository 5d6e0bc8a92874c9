#include "server.hpp"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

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

Call call_of(const httplib::Request& request) {
  Call call{request.method, request.path, {}, {}, std::nullopt};
  for (std::size_t i = 1; i < request.matches.size(); ++i)
    call.params.push_back(request.matches[i]);
  for (const auto& [key, value] : request.params) call.query.emplace(key, value);
  return call;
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
  for (const auto& route : routes.routes()) {
    auto handler = [h = route.handler, &record = impl_->record](const httplib::Request& request,
                                                                httplib::Response& response) {
      auto call = call_of(request);
      if (!request.body.empty()) {
        auto body = Json::parse(request.body, nullptr, false);
        if (body.is_discarded()) {
          send(response, Reply::invalid_request("请求内容不是有效的 JSON"));
          return;
        }
        call.body = std::move(body);
      }
      record.add(call);
      send(response, h(call));
    };
    if (route.method == "GET") http.Get(route.pattern, handler);
    if (route.method == "POST") http.Post(route.pattern, handler);
    if (route.method == "PUT") http.Put(route.pattern, handler);
    if (route.method == "DELETE") http.Delete(route.pattern, handler);
  }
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
