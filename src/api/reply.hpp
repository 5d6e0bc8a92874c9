#pragma once

#include <cstdint>
#include <expected>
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
// the blank line that ends the head fails.
std::expected<RawResponse, ApiError> parse_reply(std::string_view bytes);

// The body of a chunked transfer; a malformed one stops early and gives a shorter body.
std::string decode_chunked(std::string_view body);

}  // namespace api
