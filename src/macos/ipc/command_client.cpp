#include "macos/ipc/command_client.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

#include "macos/ipc/run_paths.hpp"
#include "macos/ipc/unix_socket.hpp"

using namespace std::chrono_literals;

namespace ipc {
namespace {
constexpr std::size_t kKeptReplyBytes = 16;

// The reply up to the server's close, of which the first kKeptReplyBytes are kept.
std::optional<std::string> read_reply(int fd) {
  std::string reply;
  char buffer[256];
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return reply;
    const std::size_t room = kKeptReplyBytes - reply.size();
    reply.append(buffer, std::min(room, static_cast<std::size_t>(got)));
  }
}
}  // namespace

bool send_command(const std::filesystem::path& data_dir, std::string_view role,
                  std::string_view text, std::chrono::seconds reply_timeout) {
  auto path = command_socket_path(data_dir, role);
  if (!path) return false;
  auto fd = connect_unix(*path);
  if (!fd) return false;
  set_io_timeouts(fd->get(), 2s, reply_timeout);
  if (!send_all(fd->get(), text)) return false;
  // The end of our side is what tells the server that the request is complete.
  if (::shutdown(fd->get(), SHUT_WR) != 0) return false;
  const std::optional<std::string> reply = read_reply(fd->get());
  return reply && reply->starts_with("ok");
}

}  // namespace ipc
