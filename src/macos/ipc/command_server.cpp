#include "macos/ipc/command_server.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "base/utf8_lossy.hpp"
#include "macos/ipc/command_request.hpp"
#include "macos/ipc/run_paths.hpp"
#include "macos/ipc/ui_command.hpp"
#include "macos/ipc/unix_socket.hpp"
#include "platform/wait_readable.hpp"
#include "sys/log.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace ipc {
namespace {
constexpr auto kConnectionTimeout = 2s;
constexpr int kBacklog = 64;

// Connections whose request was read and whose reply is not yet written.
std::atomic<int> replies_owed{0};

struct Server {
  ScopedFd listener;
  CommandHandler handler;
  std::atomic<int> connections{0};
};

// The request up to the peer's end of data, or kMaxRequestBytes + 1 bytes when it is longer;
// nothing on a read error or when the whole request did not arrive within the time-out, so a
// client that drips cannot hold a slot.
std::optional<std::string> read_request(int stream) {
  const auto deadline = std::chrono::steady_clock::now() + kConnectionTimeout;
  std::string request(kMaxRequestBytes + 1, '\0');
  std::size_t filled = 0;
  while (filled < request.size()) {
    if (!platform::wait_readable(stream, deadline)) return std::nullopt;
    const ssize_t got =
        ::recv(stream, request.data() + filled, request.size() - filled, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  request.resize(filled);
  return request;
}

void start_connection_thread(const std::shared_ptr<Server>& server, int stream) {
  if (server->connections.fetch_add(1) >= kMaxCommandConnections) {
    server->connections.fetch_sub(1);
    ::close(stream);
    return;
  }
  try {
    std::thread([server, stream] {
      serve_command_connection(stream, server->handler);
      server->connections.fetch_sub(1);
    }).detach();
  } catch (const std::system_error& error) {
    server->connections.fetch_sub(1);
    ::close(stream);
    sys::desktop_log(std::string("命令通道无法为连接启动线程,已关闭该连接:") + error.what());
  }
}

void accept_connections(const std::shared_ptr<Server>& server) {
  for (;;) {
    const int stream = ::accept4(server->listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (stream >= 0) {
      start_connection_thread(server, stream);
    } else if (errno != EINTR) {
      // Out of descriptors the call fails at once again; a pause keeps the loop from spinning.
      std::this_thread::sleep_for(10ms);
    }
  }
}

std::expected<void, std::string> start_command_server(const fs::path& data_dir,
                                                      std::string_view role,
                                                      CommandHandler handler) {
  if (auto run = ensure_run_dir(data_dir); !run) return std::unexpected(run.error());
  auto path = command_socket_path(data_dir, role);
  if (!path) return std::unexpected(path.error());
  // Whatever is there is a stale socket: the caller holds the role's lock, so no server runs.
  ::unlink(path->c_str());
  auto listener = listen_unix(*path, kBacklog);
  if (!listener) return std::unexpected(listener.error());
  auto server = std::make_shared<Server>();
  server->listener = std::move(*listener);
  server->handler = std::move(handler);
  try {
    std::thread(accept_connections, server).detach();
  } catch (const std::system_error& error) {
    // A role that cannot serve its socket while it lives would be unreachable; it ends instead,
    // through the terminate handler so that a window's crash handling runs.
    const std::string line = std::string("命令通道无法启动接受线程:") + error.what();
    sys::desktop_log(line);
    std::fprintf(stderr, "%s\n", line.c_str());
    ::unlink(path->c_str());
    std::terminate();
  }
  return {};
}
}  // namespace

std::expected<void, std::string> start_host_command_server(const fs::path& data_dir,
                                                           std::string_view role,
                                                           CommandHandler handle_host_command) {
  return start_command_server(data_dir, role, std::move(handle_host_command));
}

std::expected<void, std::string> start_ui_command_server(const fs::path& data_dir,
                                                         std::string_view role) {
  return start_command_server(data_dir, role, [](std::string_view text) {
    handle_ui_command(text);
    return true;
  });
}

void serve_command_connection(int stream, const CommandHandler& handler) {
  const ScopedFd owned(stream);
  set_io_timeouts(stream, kConnectionTimeout, kConnectionTimeout);
  // Read first even from a refused peer, so that it gets its answer rather than a reset.
  const std::optional<std::string> request = read_request(stream);
  if (const auto uid = peer_uid(stream); uid != ::geteuid()) {
    send_all(stream, kReplyErr);
    sys::desktop_log("命令通道拒绝了其他用户的连接(uid " +
                     (uid ? std::to_string(*uid) : std::string("未知")) + ")");
    return;
  }
  if (!request) return;
  if (request->size() > kMaxRequestBytes) {
    send_all(stream, kReplyErr);
    return;
  }
  replies_owed.fetch_add(1);
  send_all(stream, handler(text::utf8_lossy(*request)) ? kReplyOk : kReplyErr);
  replies_owed.fetch_sub(1);
}

void await_command_replies(std::chrono::milliseconds limit) {
  const auto give_up_at = std::chrono::steady_clock::now() + limit;
  while (replies_owed.load() > 0 && std::chrono::steady_clock::now() < give_up_at) {
    std::this_thread::sleep_for(5ms);
  }
}

void remove_command_socket(const fs::path& data_dir, std::string_view role) {
  if (auto path = command_socket_path(data_dir, role)) ::unlink(path->c_str());
}

}  // namespace ipc
