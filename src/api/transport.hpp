#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "api/error.hpp"
#include "api/json.hpp"
#include "api/reply.hpp"

namespace api {

inline constexpr std::uint64_t kDefaultReadTimeoutSecs = 60;
// Replies larger than this are refused rather than held in memory.
inline constexpr std::size_t kReplyLimitBytes = 64u * 1024 * 1024;

// One exchange with the core over a connection of its own: bearer token, one HTTP/1.1 request,
// the whole reply until the core closes. Blocks the calling thread.
std::expected<RawResponse, ApiError> send_request(std::string_view method, std::string_view path,
                                                  const std::optional<Json>& body,
                                                  std::uint64_t read_timeout_secs);

// The request head and body exactly as they go on the wire.
std::string request_bytes(std::string_view method, std::string_view path, std::string_view token,
                          const std::optional<Json>& body);

using Transport = std::function<std::expected<RawResponse, ApiError>(
    std::string_view method, std::string_view path, const std::optional<Json>& body,
    std::uint64_t read_timeout_secs)>;

// Tests put their own transport under `request_json` for the life of this object, to see each
// call's method, path, body and time-out without sockets. Not for concurrent use.
class ScopedTransport {
 public:
  explicit ScopedTransport(Transport transport);
  ~ScopedTransport();
  ScopedTransport(const ScopedTransport&) = delete;
  ScopedTransport& operator=(const ScopedTransport&) = delete;

 private:
  Transport previous_;
};

// The transport `request_json` sends through: `send_request` unless a test replaced it.
const Transport& current_transport();

}  // namespace api
