/*
 * Opens, connects and configures Unix stream sockets for both ends of the command channel.
 * unix_address and stream_socket prepare the address and the descriptor; listen_unix binds under a
 * temporary name and renames it into place, while connect_unix uses the final name. Descriptors
 * travel in a ScopedFd, so an early error return closes them, and errors from listening or
 * connecting come back as text.
 */
#include "macos/ipc/unix_socket.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/os_error.hpp"

namespace ipc {
namespace {
std::expected<sockaddr_un, std::string> unix_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& native = path.native();
  // Equality is refused too, to leave room for the terminating zero: with the 104-byte sun_path of
  // macOS, 103 bytes is the longest path accepted.
  if (native.size() >= sizeof address.sun_path)
    return std::unexpected(platform::OsError::from_errno(ENAMETOOLONG).text());
  std::memcpy(address.sun_path, native.c_str(), native.size() + 1);
  return address;
}

std::expected<ScopedFd, std::string> stream_socket() {
  ScopedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return std::unexpected(platform::OsError::from_errno(errno).text());
#ifdef __APPLE__
  // send_all passes no flag on Apple systems and relies on this option to get an error instead of
  // SIGPIPE.
  const int on = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
  return fd;
}

// Beside `path`, in the same folder so the rename cannot cross file systems, and no longer than a
// name ending in ".sock", so it fits a socket address whenever `path` does.
std::filesystem::path staging_path(const std::filesystem::path& path) {
  // "run/host.sock" becomes "run/.host.tmp", both with nine-character file names.
  return path.parent_path() / ("." + path.stem().string() + ".tmp");
}

timeval to_timeval(std::chrono::milliseconds duration) {
  // 2500 ms becomes 2 s and 500000 microseconds; the second field has to stay below one million.
  return {static_cast<time_t>(duration.count() / 1000),
          static_cast<suseconds_t>(duration.count() % 1000 * 1000)};
}
}  // namespace

ScopedFd::~ScopedFd() {
  if (fd_ >= 0) ::close(fd_);
}

ScopedFd& ScopedFd::operator=(ScopedFd&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

int ScopedFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

std::expected<ScopedFd, std::string> listen_unix(const std::filesystem::path& path, int backlog) {
  // Only the staging name is bound, so an overlong final path has to be caught here, before
  // clients fail to connect to it.
  if (auto address = unix_address(path); !address) return std::unexpected(address.error());
  const std::filesystem::path staging = staging_path(path);
  auto address = unix_address(staging);
  if (!address) return std::unexpected(address.error());
  auto fd = stream_socket();
  if (!fd) return fd;
  // Left behind by a start that ended before its rename.
  ::unlink(staging.c_str());
  // umask is process-wide; another thread creating a file meanwhile only gets a stricter mode.
  const mode_t old_mask = ::umask(0177);
  const int bound =
      ::bind(fd->get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  // Saved before later calls can change errno.
  const int bind_error = errno;
  ::umask(old_mask);
  if (bound != 0) return std::unexpected(platform::OsError::from_errno(bind_error).text());
  // The chain stops at the first failure, so errno belongs to that step, and rename replaces an
  // existing file at the path only once listening works.
  const bool ready = ::listen(fd->get(), backlog) == 0 && ::chmod(staging.c_str(), 0600) == 0 &&
                     ::rename(staging.c_str(), path.c_str()) == 0;
  if (!ready) {
    const int error = errno;
    ::unlink(staging.c_str());
    return std::unexpected(platform::OsError::from_errno(error).text());
  }
  return fd;
}

std::expected<ScopedFd, std::string> connect_unix(const std::filesystem::path& path) {
  auto address = unix_address(path);
  if (!address) return std::unexpected(address.error());
  auto fd = stream_socket();
  if (!fd) return fd;
  int result;
  do {
    result = ::connect(fd->get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return std::unexpected(platform::OsError::from_errno(errno).text());
  return fd;
}

void set_io_timeouts(int fd, std::chrono::milliseconds send, std::chrono::milliseconds receive) {
  const timeval send_timeout = to_timeval(send);
  const timeval receive_timeout = to_timeval(receive);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &receive_timeout, sizeof receive_timeout);
}

bool send_all(int fd, std::string_view bytes) {
#ifdef __APPLE__
  constexpr int kFlags = 0;
#else
  constexpr int kFlags = MSG_NOSIGNAL;
#endif
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), kFlags);
    if (sent < 0 && errno == EINTR) continue;
    // A send timeout also ends here, possibly after part of the bytes went out.
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// An empty result differs from every uid, so serve_command_connection refuses a peer it cannot
// identify.
std::optional<uid_t> peer_uid(int fd) {
#ifdef __APPLE__
  uid_t uid;
  gid_t gid;
  if (::getpeereid(fd, &uid, &gid) != 0) return std::nullopt;
  return uid;
#else
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
  return credentials.uid;
#endif
}

}  // namespace ipc
