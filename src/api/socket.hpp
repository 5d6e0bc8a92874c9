#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace api {

// A blocking TCP stream of one exchange, closed when it goes out of scope. Errors are the
// system's error texts.
class Connection {
 public:
  static std::expected<Connection, std::string> open(const sockaddr_in& address,
                                                     std::chrono::milliseconds timeout);
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&&) = delete;
  ~Connection();

  // Each read and each write may block for at most these times.
  void set_timeouts(std::chrono::seconds read, std::chrono::seconds write);
  std::expected<void, std::string> write_all(std::string_view bytes);
  // Everything until the peer closes; more than `limit` bytes is an error.
  std::expected<std::string, std::string> read_to_end(std::size_t limit);

 private:
  explicit Connection(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace api
