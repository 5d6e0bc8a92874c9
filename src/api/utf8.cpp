/*
 * Measures UTF-8 sequences to check byte strings or repair them. Both public functions walk the
 * input with one helper, which answers 0 for ill-formed bytes: the checker stops there, the
 * repairer writes U+FFFD and goes on.
 */
#include "api/utf8.hpp"

#include <cstddef>

namespace api {
namespace {

// Length of the well-formed sequence at `pos`, or 0 when the bytes there are ill-formed.
std::size_t sequence_length(std::string_view s, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // Bounds for the second byte alone: E0 and F0 raise the low end to bar overlong forms, ED caps
  // the high end to bar surrogates, F4 to stay within U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  // Must come before the reads below, which would otherwise run past a truncated sequence.
  if (pos + length > s.size()) return 0;
  if (byte(pos + 1) < low || byte(pos + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(pos + i) < 0x80 || byte(pos + i) > 0xbf) return 0;
  }
  return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const auto length = sequence_length(bytes, pos);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    if (const auto length = sequence_length(bytes, pos); length != 0) {
      out.append(bytes.substr(pos, length));
      pos += length;
    } else {
      out.append("\xef\xbf\xbd");
      // Moves one byte, so E2 82 41 gives two U+FFFD and then "A".
      ++pos;
    }
  }
  return out;
}

}  // namespace api
