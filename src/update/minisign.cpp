/*
 * Reads minisign key and signature files and checks signatures with libsodium. A file is split
 * into lines, the Base64 lines are decoded, and the bytes are cut into fields at fixed offsets.
 * Parsing proves the shape alone: the trusted comment in a parsed Signature is mere text until
 * verify has returned true for it.
 */
#include "update/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace update::minisign {
namespace {
constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// sodium_init gives 0 the first time, 1 when the library was already set up and -1 on failure, so
// both 0 and 1 count as ready. The static keeps the first answer, a failure included.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The file's lines without their "\n" or "\r\n"; one final line end is optional.
std::vector<std::string_view> lines_of(std::string_view file) {
  std::vector<std::string_view> lines;
  // "a\nb\n" gives two lines, while one more "\n" gives a third, empty line, which makes the exact
  // line counts of the parsers fail.
  while (!file.empty()) {
    const auto end = file.find('\n');
    std::string_view line = file.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    file.remove_prefix(end + 1);
  }
  return lines;
}

// Reads N bytes without looking at the length of `from`, so callers check the decoded size first.
template <std::size_t N>
void copy_bytes(std::array<std::uint8_t, N>& to, std::string_view from) {
  std::memcpy(to.data(), from.data(), N);
}

const std::uint8_t* bytes(std::string_view text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}
}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
  if (!sodium_ready()) return std::nullopt;
  // Four characters hold at most three bytes, and the extra 3 covers a remainder lost in the
  // division. A 56-character key line gets 45 bytes of room for its 42.
  std::string decoded(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first character it cannot use and still reports
  // success. Comparing that pointer with the end of the text is what refuses trailing characters.
  // The null ignore list refuses line breaks inside the text.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(),
                        text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  decoded.resize(length);
  return decoded;
}

std::optional<PublicKey> parse_public_key(std::string_view file) {
  const auto lines = lines_of(file);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) return std::nullopt;
  const auto raw = decode_base64(lines[1]);
  // The record is 42 bytes: a two-letter algorithm, the key id from offset 2 and the key from
  // offset 10. The size test must stay ahead of the copies below.
  if (!raw || raw->size() != 2 + 8 + 32 || !raw->starts_with("Ed")) return std::nullopt;
  PublicKey key;
  copy_bytes(key.key_id, std::string_view(*raw).substr(2, 8));
  copy_bytes(key.key, std::string_view(*raw).substr(10, 32));
  return key;
}

std::optional<Signature> parse_signature(std::string_view file) {
  const auto lines = lines_of(file);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) ||
      !lines[2].starts_with(kTrustedPrefix)) {
    return std::nullopt;
  }
  const auto raw = decode_base64(lines[1]);
  const auto global = decode_base64(lines[3]);
  if (!raw || raw->size() != 2 + 8 + 64 || !global || global->size() != 64) return std::nullopt;
  Signature signature;
  if (raw->starts_with("ED")) {
    signature.algorithm = Algorithm::prehashed;
  } else if (raw->starts_with("Ed")) {
    // A legacy signature parses without an error; its refusal is left to verify.
    signature.algorithm = Algorithm::legacy;
  } else {
    return std::nullopt;
  }
  copy_bytes(signature.key_id, std::string_view(*raw).substr(2, 8));
  copy_bytes(signature.signature, std::string_view(*raw).substr(10, 64));
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  copy_bytes(signature.global_signature, *global);
  return signature;
}

bool verify(const PublicKey& key, const Signature& signature, std::string_view data) {
  // The key id is not secret and proves nothing; it shows early that another key made the
  // signature, before the whole installer is hashed.
  if (!sodium_ready() || signature.algorithm != Algorithm::prehashed ||
      signature.key_id != key.key_id) {
    return false;
  }
  // With 64 bytes of output and no key, crypto_generichash is BLAKE2b-512, the hash that a
  // pre-hashed signature covers.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash(hash.data(), hash.size(), bytes(data), data.size(), nullptr, 0);
  if (crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(),
                                  key.key.data()) != 0) {
    return false;
  }
  // The global signature covers the 64 raw signature bytes followed by the comment text without
  // its prefix. This ties the comment to this signature, so a comment from another release does
  // not pass.
  std::string signed_comment(signature.signature.begin(), signature.signature.end());
  signed_comment += signature.trusted_comment;
  return crypto_sign_verify_detached(signature.global_signature.data(), bytes(signed_comment),
                                     signed_comment.size(), key.key.data()) == 0;
}

}  // namespace update::minisign
