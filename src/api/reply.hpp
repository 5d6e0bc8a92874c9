#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "api/error.hpp"

namespace api {

// What one exchange with the core yields: the status of the status line (0 when it holds no
// valid number) and the body after the head, de-chunked when the head announces it.
struct RawResponse {
  std::uint16_t status = 0;
  std::string body;
};

// Splits the bytes the core sent before closing into status and body. Only a reply without
// the blank line that ends the head fails. The bytes become the body, without a copy.
std::expected<RawResponse, ApiError> parse_reply(std::string bytes);

// The body length that a head (the bytes before its blank line) announces with Content-Length;
// none when it announces none, a chunked body, or a value that is not a number.
std::optional<std::uint64_t> announced_body_length(std::string_view head);

// The body of a chunked transfer; a malformed one stops early and gives a shorter body.
std::string decode_chunked(std::string body);

}  // namespace api
