/*
 * Turns the raw bytes of an HTTP reply into a status and a body. parse_reply splits at the first
 * blank line, reads the status from the head and runs decode_chunked when the head announces
 * chunks. announced_body_length works on a head alone, before the body is complete. Numbers are
 * parsed strictly, and a bad one gives 0 or none instead of an error.
 */
#include "api/reply.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <limits>
#include <optional>

#include "base/unicode.hpp"
#include "base/utf8_lossy.hpp"

namespace api {
namespace {

bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The second white-space separated word of the head, read as a decimal u16.
std::uint16_t status_of(std::string_view head) {
  // For "http/1.1 200 ok" the first word is skipped and "200" is parsed.
  std::size_t pos = 0;
  auto next_word = [&]() -> std::string_view {
    while (pos < head.size() && is_ascii_space(head[pos])) ++pos;
    const auto start = pos;
    while (pos < head.size() && !is_ascii_space(head[pos])) ++pos;
    return head.substr(start, pos - start);
  };
  next_word();
  const auto word = next_word();
  std::uint16_t status = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), status);
  // The whole word must be digits and fit 16 bits: "200x" and "99999" both give 0.
  if (word.empty() || error != std::errc() || end != word.data() + word.size()) return 0;
  return status;
}

std::optional<std::uint64_t> parse_chunk_size(std::string_view line) {
  // The check covers the whole line, so an invalid byte in the extension after ';' also rejects
  // the size.
  if (!text::is_valid_utf8(line)) return std::nullopt;
  // Without a ';' find returns npos and the whole line is kept. "1A;name=x" leaves "1A", which is
  // 26.
  line = text::trim_white_space(line.substr(0, line.find(';')));
  // std::from_chars accepts no plus sign, so a single one is removed first; "++5" still fails.
  if (!line.empty() && line.front() == '+') line.remove_prefix(1);
  if (line.empty()) return std::nullopt;
  std::uint64_t size = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), size, 16);
  if (error != std::errc() || end != line.data() + line.size()) return std::nullopt;
  return size;
}

}  // namespace

std::optional<std::uint64_t> announced_body_length(std::string_view head) {
  const std::string lower = ascii_lower(head);
  if (lower.find("transfer-encoding: chunked") != std::string::npos) return std::nullopt;
  // The leading line break ties the name to the start of a line, so "x-content-length:" does not
  // match. The status line comes first, so even the first header has a break before it.
  constexpr std::string_view kField = "\r\ncontent-length:";
  const auto at = lower.find(kField);
  if (at == std::string::npos) return std::nullopt;
  std::string_view value = std::string_view(lower).substr(at + kField.size());
  // The last header has no line break after it, since the head ends before the blank line; the
  // rest of the text is then the value.
  value = value.substr(0, value.find("\r\n"));
  while (!value.empty() && is_ascii_space(value.front())) value.remove_prefix(1);
  while (!value.empty() && is_ascii_space(value.back())) value.remove_suffix(1);
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
    return std::nullopt;
  }
  return length;
}

std::string decode_chunked(std::string body) {
  // Data moves down in place (it never overtakes the bytes still to read), so a large body is
  // not held twice.
  std::size_t pos = 0;
  std::size_t out = 0;
  // pos never exceeds the size here, because the check at the end of the loop stops first;
  // otherwise this unsigned subtraction would wrap.
  while (body.size() - pos >= 2) {
    const auto line_end = body.find("\r\n", pos);
    if (line_end == std::string::npos) break;
    const auto size = parse_chunk_size(std::string_view(body).substr(pos, line_end - pos));
    if (!size || *size == 0) break;
    const auto data_start = line_end + 2;
    // Comparing with the bytes left, instead of adding to data_start, keeps a huge size from
    // overflowing. A chunk cut short is dropped whole.
    if (*size > body.size() - data_start) break;
    const auto data = body.begin() + static_cast<std::ptrdiff_t>(data_start);
    std::copy(data, data + static_cast<std::ptrdiff_t>(*size),
              body.begin() + static_cast<std::ptrdiff_t>(out));
    out += *size;
    // The extra 2 skips the line break after the data. In "4\r\nWiki\r\n0\r\n\r\n" the data starts
    // at 3, out becomes 4 and pos 9, where the zero size ends the loop.
    pos = data_start + *size + 2;
    if (pos > body.size()) break;
  }
  body.resize(out);
  return body;
}

std::expected<RawResponse, ApiError> parse_reply(std::string bytes) {
  const auto head_end = bytes.find("\r\n\r\n");
  if (head_end == std::string::npos) {
    return std::unexpected(ApiError::make(kCodeIo, kMessageUnrecognised));
  }
  // This lower-case copy must be made before the erase below, which removes the head from the
  // buffer.
  const auto head = ascii_lower(std::string_view(bytes).substr(0, head_end));
  bytes.erase(0, head_end + 4);
  RawResponse response{status_of(head), std::move(bytes)};
  if (head.find("transfer-encoding: chunked") != std::string::npos) {
    response.body = decode_chunked(std::move(response.body));
  }
  return response;
}

}  // namespace api
