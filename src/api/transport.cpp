#include "api/transport.hpp"

#include <chrono>

#include "api/address.hpp"
#include "api/listener_owner.hpp"
#include "api/socket.hpp"
#include "api/token.hpp"
#include "sys/log.hpp"

namespace api {
namespace {

constexpr std::chrono::milliseconds kConnectTimeout{2000};
constexpr std::chrono::seconds kWriteTimeout{10};

Transport& transport_slot() {
  static Transport slot = send_request;
  return slot;
}

ApiError io_failure(std::string_view log_prefix, std::string_view error) {
  sys::desktop_log(std::string(log_prefix) + std::string(error));
  return ApiError::make(kCodeIo, kMessageIo);
}

std::string too_large() {
  return "reply larger than " + std::to_string(kReplyLimitBytes) + " bytes";
}

// The whole reply until the core closes, refused once it is (or announces to be) larger than the
// limit. An announced length is reserved at once, so a large body is not copied as it grows.
std::expected<std::string, std::string> read_reply(Connection& connection,
                                                   std::chrono::steady_clock::time_point deadline) {
  constexpr std::size_t kLongestHead = 64 * 1024;
  std::string bytes;
  bool sized = false;
  for (;;) {
    auto got = connection.read_some(bytes, kReplyLimitBytes + 1 - bytes.size(), deadline);
    if (!got) return std::unexpected(got.error());
    if (*got == 0) return bytes;
    if (bytes.size() > kReplyLimitBytes) return std::unexpected(too_large());
    if (sized) continue;
    const auto head_end = bytes.find("\r\n\r\n");
    if (head_end == std::string::npos) {
      sized = bytes.size() > kLongestHead;
      continue;
    }
    sized = true;
    const auto length = announced_body_length(std::string_view(bytes).substr(0, head_end));
    if (!length) continue;
    if (*length > kReplyLimitBytes - head_end - 4) return std::unexpected(too_large());
    bytes.reserve(head_end + 4 + *length);
  }
}

}  // namespace

std::string request_bytes(std::string_view method, std::string_view path, std::string_view token,
                          const std::optional<Json>& body) {
  const std::string payload =
      body ? body->dump(-1, ' ', false, Json::error_handler_t::replace) : std::string();
  std::string out;
  out.reserve(256 + payload.size());
  out.append(method).append(" ").append(path).append(" HTTP/1.1\r\n");
  out.append("Host: ").append(kLocalApiAddressText).append("\r\n");
  out.append("Authorization: Bearer ").append(token).append("\r\n");
  out.append("Accept: application/json\r\n");
  out.append("Connection: close\r\n");
  out.append("Content-Length: ").append(std::to_string(payload.size())).append("\r\n");
  if (body) out.append("Content-Type: application/json\r\n");
  out.append("\r\n").append(payload);
  return out;
}

std::expected<RawResponse, ApiError> send_request(std::string_view method, std::string_view path,
                                                  const std::optional<Json>& body,
                                                  std::uint64_t read_timeout_secs) {
  const auto token = local_api_token();
  if (!token) return std::unexpected(ApiError::make(kCodeCoreUnavailable, kMessageNotReady));
  if (const auto owner = foreign_loopback_listener(kLocalApiPort)) {
    sys::desktop_log("本机 API 未连接：" + std::string(kLocalApiAddressText) +
                     " 的监听者属于其他用户（uid " + std::to_string(*owner) + "）");
    return std::unexpected(ApiError::make(kCodeCoreUnavailable, kMessageUnreachable));
  }
  auto connection = Connection::open(local_api_address(), kConnectTimeout);
  if (!connection) {
    return std::unexpected(ApiError::make(kCodeCoreUnavailable, kMessageUnreachable));
  }
  // The read time-out bounds the whole exchange, not each read (a long poll's holds its wait).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(read_timeout_secs);
  connection->set_write_timeout(kWriteTimeout);
  if (auto written = connection->write_all(request_bytes(method, path, *token, body)); !written) {
    return std::unexpected(io_failure("本机 API 发送失败：", written.error()));
  }
  auto reply = read_reply(*connection, deadline);
  if (!reply) return std::unexpected(io_failure("本机 API 读取失败：", reply.error()));
  return parse_reply(std::move(*reply));
}

ScopedTransport::ScopedTransport(Transport transport)
    : previous_(std::exchange(transport_slot(), std::move(transport))) {}

ScopedTransport::~ScopedTransport() { transport_slot() = std::move(previous_); }

const Transport& current_transport() { return transport_slot(); }

}  // namespace api
