#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The small set of Unix stream-socket calls that the command server and client share.
namespace ipc {

// Owns a descriptor and closes it once.
class ScopedFd {
 public:
  explicit ScopedFd(int fd = -1) : fd_(fd) {}
  ~ScopedFd();
  ScopedFd(ScopedFd&& other) noexcept : fd_(other.release()) {}
  ScopedFd& operator=(ScopedFd&& other) noexcept;
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;

  int get() const { return fd_; }
  int release();

 private:
  int fd_;
};

// A stream socket listening at `path`, mode 0600. It is bound and made ready under a name beside
// `path` and renamed into place, so a client that sees the file can connect at once. The file is
// created owner-only from the start: chmod after bind alone would leave a moment in which others
// may connect.
std::expected<ScopedFd, std::string> listen_unix(const std::filesystem::path& path, int backlog);

std::expected<ScopedFd, std::string> connect_unix(const std::filesystem::path& path);

// Errors are ignored: a socket without timeouts still works, only less patiently.
void set_io_timeouts(int fd, std::chrono::milliseconds send, std::chrono::milliseconds receive);

// Writes everything, retrying short writes; a closed peer is an error, never SIGPIPE.
bool send_all(int fd, std::string_view bytes);

std::optional<uid_t> peer_uid(int fd);

}  // namespace ipc
