#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The seal of a bundle that the codesign stand-in writes and checks: an Ed25519 signature over
// the bundle's identifier and a manifest of every entry (kind, path, mode, content or link
// target), kept in Contents/_CodeSignature/CodeResources with the signer's public key.
namespace stand_in {

// Every entry of the bundle but the seal itself, one line each, in path order.
std::optional<std::string> bundle_manifest(const std::filesystem::path& bundle);

// 40 hex digits naming a signer's public key (BLAKE2b-160), what a requirement's root names.
std::string signer_fingerprint(std::string_view public_key);

// Seals the bundle with the Ed25519 key made from the 32-byte seed in `seed_file`.
bool seal_bundle(const std::filesystem::path& bundle, std::string_view identifier,
                 const std::filesystem::path& seed_file);

struct Seal {
  std::string identifier;
  std::string fingerprint;
};

// The seal's identifier and signer when it matches the bundle as it is now; none otherwise.
std::optional<Seal> check_seal(const std::filesystem::path& bundle);

}  // namespace stand_in
