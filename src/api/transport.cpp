/*
 * Performs one HTTP exchange with the local core per call. send_request needs a token and a check
 * of who listens on the port before it connects, writes the request and reads until the core
 * closes; parse_reply then takes the raw text. While bytes arrive, check_progress stops replies
 * that are too large or hold overlong lists, before they are parsed. The process-wide transport
 * slot starts with send_request, and ScopedTransport swaps in another one for its lifetime.
 */
#include "api/transport.hpp"

#include <chrono>
#include <optional>

#include "api/address.hpp"
#include "api/json_size.hpp"
#include "api/listener_owner.hpp"
#include "api/socket.hpp"
#include "api/token.hpp"
#include "sys/log.hpp"

namespace api {
namespace {

constexpr std::chrono::milliseconds kConnectTimeout{2000};
constexpr std::chrono::seconds kWriteTimeout{10};

// Never destroyed: requests on background threads may still read it while the process exits.
Transport& transport_slot() {
  // The slot holds the real sender until a ScopedTransport replaces it.
  static auto* slot = new Transport(send_request);
  return *slot;
}

// The technical text goes only to the log; the caller gets the fixed user message.
ApiError io_failure(std::string_view log_prefix, std::string_view error) {
  sys::desktop_log(std::string(log_prefix) + std::string(error));
  return ApiError::make(kCodeIo, kMessageIo);
}

ApiError too_large() {
  return io_failure("本机 API 读取失败：",
                    "reply larger than " + std::to_string(kReplyLimitBytes) + " bytes");
}

// Where the reply stands while it arrives: the head, once whole, says how long the body will be.
struct ReplyProgress {
  // Empty while the head is still incomplete.
  std::optional<std::size_t> body_start;
  // Kept across reads, so each chunk is scanned once and a list may span several chunks.
  JsonSizeScan body_scan;
};

// Takes in the bytes from `from` on; a failure once the reply is, announces to be, or holds a
// list longer than any reply can.
std::expected<void, ApiError> check_progress(std::string& bytes, std::size_t from,
                                             ReplyProgress& progress) {
  constexpr std::size_t kLongestHead = 64 * 1024;
  if (bytes.size() > kReplyLimitBytes) return std::unexpected(too_large());
  if (!progress.body_start) {
    // Searches from the start, not from the new bytes, because the blank line may be split between
    // two reads.
    const auto head_end = bytes.find("\r\n\r\n");
    if (head_end == std::string::npos) {
      // Without a blank line in the first 64 KiB the search is given up: what has arrived is
      // skipped, and later bytes are scanned as body.
      if (bytes.size() > kLongestHead) progress.body_start = bytes.size();
      return {};
    }
    // Moves the scan past the head as well. With the blank line found at 200, the body starts at
    // 204.
    progress.body_start = from = head_end + 4;
    const auto length = announced_body_length(std::string_view(bytes).substr(0, head_end));
    // The subtraction cannot wrap, since the size check above keeps `from` within the limit.
    // Comparing this way also avoids adding a huge announced length.
    if (length && *length > kReplyLimitBytes - from) return std::unexpected(too_large());
    // Reserved at once, a large body is not copied as it grows.
    if (length) bytes.reserve(from + *length);
  }
  if (!progress.body_scan.feed(std::string_view(bytes).substr(from))) {
    sys::desktop_log("本机 API 解析响应失败：列表长于任何真实回复");
    return std::unexpected(ApiError::make(kCodeDecode, kMessageUnrecognised));
  }
  return {};
}

// The whole reply until the core closes.
std::expected<std::string, ApiError> read_reply(Connection& connection,
                                                std::chrono::steady_clock::time_point deadline) {
  std::string bytes;
  ReplyProgress progress;
  for (;;) {
    const std::size_t before = bytes.size();
    // Allows one byte beyond the limit, so a reply of exactly the limit passes and a longer one is
    // noticed. At least one byte is always asked for, which leaves 0 to mean that the core closed.
    auto got = connection.read_some(bytes, kReplyLimitBytes + 1 - before, deadline);
    if (!got) return std::unexpected(io_failure("本机 API 读取失败：", got.error()));
    if (*got == 0) return bytes;
    if (auto checked = check_progress(bytes, before, progress); !checked) {
      return std::unexpected(checked.error());
    }
  }
}

}  // namespace

std::string request_bytes(std::string_view method, std::string_view path, std::string_view token,
                          const std::optional<Json>& body) {
  // Compact JSON; bytes that are not valid UTF-8 become the replacement character, where the
  // default handler would throw. No body gives an empty payload, while a JSON null gives the four
  // bytes "null".
  const std::string payload =
      body ? body->dump(-1, ' ', false, Json::error_handler_t::replace) : std::string();
  std::string out;
  out.reserve(256 + payload.size());
  out.append(method).append(" ").append(path).append(" HTTP/1.1\r\n");
  out.append("Host: ").append(kLocalApiAddressText).append("\r\n");
  out.append("Authorization: Bearer ").append(token).append("\r\n");
  out.append("Accept: application/json\r\n");
  // read_reply takes the close as the end of the reply, so the core must not keep the connection
  // open.
  out.append("Connection: close\r\n");
  // Counts bytes, not characters: {"id":"a"} gives 10. It is sent as 0 when there is no body.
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
  // Asked before connecting because the request carries the bearer token. An error means the owner
  // is unknown and ends the call; a value is the uid of another user, and an empty optional lets
  // the call go on.
  const auto owner = foreign_loopback_listener(kLocalApiPort);
  if (!owner) {
    sys::desktop_log("本机 API 未连接：无法确认 " + std::string(kLocalApiAddressText) +
                     " 的监听者（" + owner.error() + "）");
    return std::unexpected(ApiError::make(kCodeCoreUnavailable, kMessageUnreachable));
  }
  if (*owner) {
    sys::desktop_log("本机 API 未连接：" + std::string(kLocalApiAddressText) +
                     " 的监听者属于其他用户（uid " + std::to_string(**owner) + "）");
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
  if (!reply) return std::unexpected(std::move(reply.error()));
  return parse_reply(std::move(*reply));
}

// Swaps the new transport in and keeps the old one. Nested scopes must end in reverse order, or a
// destructor puts back the wrong transport.
ScopedTransport::ScopedTransport(Transport transport)
    : previous_(std::exchange(transport_slot(), std::move(transport))) {}

ScopedTransport::~ScopedTransport() { transport_slot() = std::move(previous_); }

const Transport& current_transport() { return transport_slot(); }

}  // namespace api
