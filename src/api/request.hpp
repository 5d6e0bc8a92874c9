#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "api/decode.hpp"
#include "api/error.hpp"
#include "api/json.hpp"
#include "api/transport.hpp"

namespace api {

// Set when the core reports that the account session ended; the UI's Store takes it with an
// exchange on its tick and reads the status again at once.
extern std::atomic<bool> status_refresh_wanted;

// One call of the local API: sends it (once more after a stale token), reads the reply as JSON
// and turns a reply outside 200..299 into an ApiError with the user's message. An empty body
// gives null. Operations without a record type read the keys they need from the value.
std::expected<Json, ApiError> request_json(
    std::string_view method, std::string_view path, const std::optional<Json>& body = std::nullopt,
    std::uint64_t read_timeout_secs = kDefaultReadTimeoutSecs);

// Logs why a reply value does not fit T and gives the `decode` failure; the reason reaches
// only the log.
ApiError decode_failure(const DecodeError& error);

// Logs an exception that a call raised (memory exhausted by a huge reply) and gives the `io`
// failure it ends as, so that no exception leaves a call.
ApiError exception_failure(const std::exception& error);

template <class T>
std::expected<T, ApiError> decode_reply(const Json& value) {
  try {
    auto decoded = decode<T>(value);
    if (!decoded) return std::unexpected(decode_failure(decoded.error()));
    return std::move(*decoded);
  } catch (const std::exception& error) {
    return std::unexpected(exception_failure(error));
  }
}

// A typed operation: the call, then the reply decoded as T.
template <class T>
std::expected<T, ApiError> request_record(std::string_view method, std::string_view path,
                                          const std::optional<Json>& body,
                                          std::uint64_t read_timeout_secs) {
  auto value = request_json(method, path, body, read_timeout_secs);
  if (!value) return std::unexpected(std::move(value.error()));
  return decode_reply<T>(*value);
}

// An id as one path segment: unreserved bytes stay, every other byte becomes %XX. A segment of
// dots alone has them encoded too, so no id can climb or stay in the path.
std::string encode_path_segment(std::string_view id);

// The encoded segment, or a failure for an empty id (which would change the path it sits in).
std::expected<std::string, ApiError> path_segment(std::string_view id);

}  // namespace api
