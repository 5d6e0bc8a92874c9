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

  // Each write may block for at most this time.
  void set_write_timeout(std::chrono::seconds write);
  std::expected<void, std::string> write_all(std::string_view bytes);
  // Appends what the peer sent next, at most `most` bytes, and gives how many (0 once the peer
  // closed). Waits for data only until `deadline`.
  std::expected<std::size_t, std::string> read_some(std::string& out, std::size_t most,
                                                    std::chrono::steady_clock::time_point deadline);

 private:
  explicit Connection(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace api
