/*
 * Turns a text and its call site into an element id that can be computed again. selectable_id
 * joins the text, file name, line and column into one byte string, siphash13 mixes that through
 * SipState eight bytes at a time, and the 64-bit result is written as hex.
 */
#include "ui/widgets/selectable_id.hpp"

#include <bit>
#include <cstring>
#include <string>

namespace widgets {
namespace {

struct SipState {
  std::uint64_t v0 = 0x736f6d6570736575ULL;
  std::uint64_t v1 = 0x646f72616e646f6dULL;
  std::uint64_t v2 = 0x6c7967656e657261ULL;
  std::uint64_t v3 = 0x7465646279746573ULL;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void absorb(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

// n may be at most 8, as a larger shift would be undefined; n = 0 gives 0.
std::uint64_t load_le(const unsigned char* p, std::size_t n) {
  std::uint64_t m = 0;
  for (std::size_t i = 0; i < n; ++i) m |= std::uint64_t(p[i]) << (8 * i);
  return m;
}

void append_le32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

std::uint64_t siphash13(std::string_view bytes) {
  SipState s;  // both keys are 0, so the key words leave the initial constants as they are
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t full = bytes.size() / 8 * 8;
  for (std::size_t i = 0; i < full; i += 8) s.absorb(load_le(data + i, 8));
  // The last word is absorbed even when no bytes are left over. For 10 bytes it holds the final 2,
  // with the length 10 in its top byte.
  s.absorb(load_le(data + full, bytes.size() - full) | (std::uint64_t(bytes.size()) << 56));
  s.v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

QString selectable_id(const QString& text, const std::source_location& at) {
  std::string bytes = text.toStdString();
  // UTF-8 never contains the byte 0xff, so the end of the text cannot be confused with the start
  // of the file name.
  bytes.push_back('\xff');
  bytes += at.file_name();
  bytes.push_back('\xff');
  append_le32(bytes, at.line());
  append_le32(bytes, at.column());
  return QStringLiteral("sel-%1").arg(siphash13(bytes), 16, 16, QLatin1Char('0'));
}

}  // namespace widgets
