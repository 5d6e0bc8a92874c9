/*
 * Carries the bytes of one exchange over an IPv4 TCP socket. Connection::open connects in
 * non-blocking mode to bound the wait, then switches the descriptor to blocking for the writes.
 * Reads instead wait for readiness up to a deadline and then receive without blocking. The object
 * owns its descriptor through moves and closes it on destruction, and failures come back as the
 * text of the errno value.
 */
#include "api/socket.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/wait_readable.hpp"

namespace api {
namespace {

std::string error_text(int error) { return std::strerror(error); }

timeval to_timeval(std::chrono::seconds s) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(s.count());
  return tv;
}

// Waits for a pending connect to end. Writability only says that the attempt is over, not that it
// succeeded, so the outcome is then taken from SO_ERROR, where 0 means connected and a refused
// port gives ECONNREFUSED.
std::expected<void, std::string> await_connect(int fd, std::chrono::milliseconds timeout) {
  pollfd p{fd, POLLOUT, 0};
  int ready = 0;
  do {
    ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return std::unexpected(error_text(errno));
  if (ready == 0) return std::unexpected(error_text(ETIMEDOUT));
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  if (error != 0) return std::unexpected(error_text(error));
  return {};
}

}  // namespace

std::expected<Connection, std::string> Connection::open(const sockaddr_in& address,
                                                        std::chrono::milliseconds timeout) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return std::unexpected(error_text(errno));
  // Takes ownership at once, so each early return below closes the descriptor.
  Connection connection(fd);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // EINPROGRESS is the normal answer of a non-blocking connect; other errors are final.
    if (errno != EINPROGRESS) return std::unexpected(error_text(errno));
    if (auto connected = await_connect(fd, timeout); !connected) {
      return std::unexpected(connected.error());
    }
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return connection;
}

// The source is left at -1, which its destructor skips; otherwise the descriptor would be closed
// twice.
Connection::Connection(Connection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

Connection::~Connection() {
  if (fd_ >= 0) ::close(fd_);
}

void Connection::set_write_timeout(std::chrono::seconds write) {
  const auto write_tv = to_timeval(write);
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &write_tv, sizeof write_tv);
}

std::expected<void, std::string> Connection::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE that
    // would end the process. A send may take only part: of 1000 bytes with 600 sent, the loop goes
    // on with the last 400.
    const auto sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(error_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return {};
}

std::expected<std::size_t, std::string> Connection::read_some(
    std::string& out, std::size_t most, std::chrono::steady_clock::time_point deadline) {
  std::array<char, 64 * 1024> buffer;
  for (;;) {
    if (auto ready = platform::wait_readable(fd_, deadline); !ready) {
      return std::unexpected(error_text(ready.error()));
    }
    // MSG_DONTWAIT keeps a false readiness report from blocking past the deadline; the loop then
    // goes back to waiting with the same deadline.
    const auto got = ::recv(fd_, buffer.data(), std::min(buffer.size(), most), MSG_DONTWAIT);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return std::unexpected(error_text(errno));
    }
    out.append(buffer.data(), static_cast<std::size_t>(got));
    return static_cast<std::size_t>(got);
  }
}

}  // namespace api
