#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// The sentence shown for an error reply of the core. Known codes get fixed sentences; the
// core's own message is shown only when it is safe for the user (Chinese, and free of jargon,
// addresses, identifiers and markup); otherwise the HTTP status picks a sentence.
std::string api_error_message(std::uint16_t status, std::string_view code,
                              std::string_view message);

// The number written after the first occurrence of the phrase: the first run of ASCII digits
// behind it, when that fits 32 bits.
std::optional<std::uint32_t> number_after_phrase(std::string_view text, std::string_view phrase);

}  // namespace text
