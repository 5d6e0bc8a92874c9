#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Minisign public keys and signatures: the formats read and the Ed25519 check done with
// libsodium. Every input here comes from outside (the feed, the build settings), so parsing
// refuses anything but the exact shapes.
namespace update::minisign {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

// "Ed" signs the data itself (legacy); "ED" signs its BLAKE2b-512 hash.
enum class Algorithm { legacy, prehashed };

struct Signature {
  Algorithm algorithm = Algorithm::prehashed;
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// Standard Base64 with padding, nothing else allowed around or inside it.
std::optional<std::string> decode_base64(std::string_view text);

// A public-key file: an untrusted-comment line and the key line.
std::optional<PublicKey> parse_public_key(std::string_view file);

// A signature file: untrusted comment, signature, trusted comment, global signature.
std::optional<Signature> parse_signature(std::string_view file);

// True when the key made both the signature of `data` and the global signature over the
// signature and its trusted comment. Legacy signatures are refused.
bool verify(const PublicKey& key, const Signature& signature, std::string_view data);

}  // namespace update::minisign
