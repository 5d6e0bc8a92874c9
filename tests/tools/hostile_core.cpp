// Plays a core that misbehaves, for the tests of the client, the window and the host: started
// as the core is ("--data-dir <folder> ..."), it writes a token into the folder and serves
// 127.0.0.1:7616 (run it in a private network). Every route answers as a healthy, signed-in
// core would, except those the mode in HOSTILE_CORE_MODE turns hostile:
//   drip          status, one byte a second
//   nested        status, job list and call page nested 100,000 levels deep
//   huge          status of 100 MB
//   bad_utf8      status with invalid UTF-8 inside its strings
//   wrong_length  status shorter than its Content-Length
//   wrong_chunks  status in chunks longer than announced
//   list_2mb      job list and call page of 2 MB of empty records
//   list_62mb     the same, 62 MB
//   long_texts    status and announcement texts of 2,000,000 characters
//   fork          healthy, but first starts two children that sleep for ever
//   healthy       healthy throughout
// Each request is appended to <folder>/hostile-requests.log as "<METHOD> <path>" once its reply
// was sent (or the client went away). Runs until it is signalled.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr std::string_view kToken = "hostile-test-token";
constexpr std::size_t kBlock = 64 * 1024;

std::string mode;
fs::path data_dir;
std::mutex log_mutex;

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// `count` copies of `piece`, sent block by block so that no large body is ever held.
bool send_repeated(int fd, std::string_view piece, std::size_t count) {
  std::string block;
  const std::size_t per_block = std::max<std::size_t>(1, kBlock / piece.size());
  for (std::size_t i = 0; i < per_block; ++i) block += piece;
  while (count > 0) {
    const std::size_t now = std::min(count, per_block);
    if (!send_all(fd, std::string_view(block).substr(0, now * piece.size()))) return false;
    count -= now;
  }
  return true;
}

std::string head(std::size_t length, std::string_view extra = {}) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n" +
         std::string(extra) + "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

void reply_json(int fd, std::string_view body) {
  send_all(fd, head(body.size()));
  send_all(fd, body);
}

std::string status_json(std::string_view tunnel = "online", std::string_view extra = {}) {
  return R"({"runtime":"ready","tunnel":")" + std::string(tunnel) +
         R"(","logged_in":true,"auth_revision":1,"device_registered":true,)"
         R"("server_state":"running","runner_state":"running","bind":{"state":"bound"},)"
         R"("identity":{"state":"ready"})" +
         std::string(extra) + "}";
}

std::string long_text() {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "很长的消息";  // 5 characters
  return text + text;
}

// A JSON object `{"<key>":[{},{},…]<rest>}` of about `bytes` bytes.
void reply_list(int fd, std::string_view key, std::string_view rest, std::size_t bytes) {
  const std::string open = "{\"" + std::string(key) + "\":[";
  const std::string close = "{}]" + std::string(rest) + "}";
  const std::size_t count = (bytes - open.size() - close.size()) / 3;
  send_all(fd, head(open.size() + count * 3 + close.size()));
  send_all(fd, open);
  if (send_repeated(fd, "{},", count)) send_all(fd, close);
}

// `{"<key>":[[[…]]]<rest>}`, nested 100,000 levels deep.
std::string nested_json(std::string_view key, std::string_view rest) {
  constexpr std::size_t kDepth = 100000;
  return "{\"" + std::string(key) + "\":" + std::string(kDepth, '[') + std::string(kDepth, ']') +
         std::string(rest) + "}";
}

void reply_status(int fd) {
  if (mode == "drip") {
    const std::string body = status_json();
    send_all(fd, head(body.size()));
    for (const char c : body) {
      if (!send_all(fd, std::string_view(&c, 1))) return;
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  } else if (mode == "nested") {
    reply_json(fd, nested_json("zzz", R"(,"tunnel":"online")"));
  } else if (mode == "huge") {
    constexpr std::size_t kBytes = 100u * 1024 * 1024;
    const std::string open = R"({"runtime":")";
    send_all(fd, head(kBytes));
    if (send_all(fd, open) && send_repeated(fd, "a", kBytes - open.size() - 2)) send_all(fd, "\"}");
  } else if (mode == "bad_utf8") {
    reply_json(fd, status_json("stopped", ",\"last_message\":\"\xff\xfe\xc3\x28\""));
  } else if (mode == "wrong_length") {
    const std::string body = status_json();
    send_all(fd, head(body.size() + 1000));
    send_all(fd, std::string_view(body).substr(0, body.size() / 2));
  } else if (mode == "wrong_chunks") {
    const std::string body = status_json();
    send_all(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
    send_all(fd, "ffff\r\n" + body + "\r\n0\r\n\r\n");
  } else if (mode == "long_texts") {
    const std::string text = long_text();
    reply_json(fd, status_json("stopped", R"(,"last_message":")" + text +
                                              R"(","tunnel_stop":{"reason":"error","message":")" +
                                              text + R"(","at":1})"));
  } else {
    reply_json(fd, status_json());
  }
}

void reply_jobs(int fd) {
  if (mode == "list_2mb") return reply_list(fd, "jobs", "", 2u * 1024 * 1024);
  if (mode == "list_62mb") return reply_list(fd, "jobs", "", 62u * 1024 * 1024);
  if (mode == "nested") return reply_json(fd, nested_json("jobs", ""));
  reply_json(fd, R"({"jobs":[]})");
}

void reply_calls(int fd) {
  constexpr std::string_view kRest = R"(,"epoch":1,"rev":1,"running":0)";
  if (mode == "list_2mb") return reply_list(fd, "events", kRest, 2u * 1024 * 1024);
  if (mode == "list_62mb") return reply_list(fd, "events", kRest, 62u * 1024 * 1024);
  if (mode == "nested") return reply_json(fd, nested_json("events", kRest));
  reply_json(fd, R"({"epoch":1,"rev":1,"running":0,"events":[]})");
}

void reply_public_config(int fd) {
  if (mode == "long_texts") {
    reply_json(fd, R"({"announcement":{"text":")" + long_text() +
                       R"(","level":"warn"},"registration_mode":"open"})");
    return;
  }
  reply_json(fd, R"({"registration_mode":"open"})");
}

void reply_not_found(int fd) {
  const std::string body = R"({"error":{"code":"not_found","message":"没有这个接口"}})";
  send_all(fd, "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n" + body);
}

// "GET /v1/status" of the request head, without the query; empty when no head arrived.
std::string read_request_line(int fd) {
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return {};
    request.append(buffer, static_cast<std::size_t>(got));
  }
  std::string line = request.substr(0, request.find("\r\n"));
  line = line.substr(0, line.rfind(' '));
  return line.substr(0, line.find('?'));
}

void serve(int fd) {
  const std::string line = read_request_line(fd);
  if (line == "GET /v1/status") {
    reply_status(fd);
  } else if (line == "GET /v1/activity/jobs") {
    reply_jobs(fd);
  } else if (line == "GET /v1/activity/calls") {
    reply_calls(fd);
  } else if (line == "GET /v1/public-config") {
    reply_public_config(fd);
  } else if (!line.empty()) {
    reply_not_found(fd);
  }
  ::close(fd);
  std::lock_guard lock(log_mutex);
  std::ofstream(data_dir / "hostile-requests.log", std::ios::app) << line << std::endl;
}

void start_sleeping_children() {
  for (int i = 0; i < 2; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (;;) ::pause();
    }
    if (pid > 0) {
      std::ofstream(data_dir / "hostile-children.log", std::ios::app) << pid << std::endl;
    }
  }
}

int listen_on_core_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(7616);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  if (::listen(fd, 64) != 0) return -1;
  return fd;
}
}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) == "--data-dir") data_dir = argv[i + 1];
  }
  const char* chosen = std::getenv("HOSTILE_CORE_MODE");
  if (data_dir.empty() || chosen == nullptr) return 2;
  mode = chosen;
  if (mode == "fork") start_sleeping_children();
  const int listener = listen_on_core_port();
  if (listener < 0) return 1;
  {
    // Whole and private before its name appears: the tests start once the file exists.
    const fs::path partial = data_dir / "local_api_token.partial";
    std::ofstream(partial) << kToken << '\n';
    fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write);
    fs::rename(partial, data_dir / "local_api_token");
  }
  for (;;) {
    const int stream = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (stream >= 0) std::thread(serve, stream).detach();
  }
}
