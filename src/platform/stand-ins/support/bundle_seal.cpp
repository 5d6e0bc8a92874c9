/*
 * Signs a bundle folder and later tells whether it still matches its signature. Sealing and
 * checking both list the bundle's entries as sorted text lines, put the identifier in front and
 * run Ed25519 over the result, so the two sides must build that text byte for byte alike. A change
 * to the line format or the sort order therefore makes existing seals fail. The seal is a small
 * JSON file inside the bundle and is left out of the list, since it cannot cover itself.
 */
#include "bundle_seal.hpp"

#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace stand_in {
namespace {
using Json = nlohmann::json;
// Relative to the bundle, so it can be compared with the manifest's relative paths as well as
// appended to a bundle.
const fs::path kSealPath = fs::path("Contents") / "_CodeSignature" / "CodeResources";

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string hex(std::string_view bytes) {
  // sodium_bin2hex also writes a closing NUL, so 32 bytes need room for 65 characters; the NUL is
  // dropped again below.
  std::string out(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                 bytes.size());
  out.pop_back();
  return out;
}

std::string content_hash(std::string_view bytes) {
  std::string hash(32, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), hash.size(),
                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr,
                     0);
  return hex(hash);
}

// The identifier is part of the signed bytes, so changing it in the seal file alone breaks the
// signature.
std::string signed_text(std::string_view identifier, std::string_view manifest) {
  return "identifier " + std::string(identifier) + "\n" + std::string(manifest);
}

std::optional<std::string> base64_decode(const std::string& text) {
  // Four base64 characters hold at most three bytes, so the text's own length is room enough;
  // `length` then cuts the result to size.
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  // With no characters to ignore and no end pointer, stray characters, even a trailing newline,
  // make the decoding fail.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

std::string base64_encode(std::string_view bytes) {
  // The macro counts the closing NUL: a 32-byte key takes 45 characters here and 44 after
  // pop_back.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();
  return out;
}
}  // namespace

// Gives none as soon as an entry cannot be examined or read, so a partial list is never signed or
// compared.
std::optional<std::string> bundle_manifest(const fs::path& bundle) {
  std::error_code error;
  std::vector<std::string> lines;
  for (auto it = fs::recursive_directory_iterator(bundle, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::path relative = it->path().lexically_relative(bundle);
    // The seal's folder is skipped too: it is absent when seal_bundle takes the manifest and
    // present when check_seal does. Other files inside it are still listed.
    if (relative == kSealPath || relative == kSealPath.parent_path()) continue;
    struct stat info {};
    // lstat looks at a link itself, and the iterator does not descend into linked folders, so a
    // link is recorded by its target text.
    if (::lstat(it->path().c_str(), &info) != 0) return std::nullopt;
    // Written in decimal: 0755 appears as 493. Set-id and sticky bits count as well.
    const std::string mode = std::to_string(info.st_mode & 07777);
    if (S_ISLNK(info.st_mode)) {
      lines.push_back("link " + relative.string() + " " + fs::read_symlink(it->path()).string());
    } else if (S_ISDIR(info.st_mode)) {
      lines.push_back("dir " + relative.string() + " " + mode);
    } else {
      const auto content = read_file(it->path());
      if (!content) return std::nullopt;
      lines.push_back("file " + relative.string() + " " + mode + " " + content_hash(*content));
    }
  }
  if (error) return std::nullopt;
  // Folder iteration has no fixed order. Whole lines are sorted, so "dir" lines come first, then
  // "file", then "link", each by path.
  std::ranges::sort(lines);
  std::string manifest;
  for (const auto& line : lines) manifest += line + "\n";
  return manifest;
}

std::string signer_fingerprint(std::string_view public_key) {
  // 20 bytes become 40 hex digits. BLAKE2b mixes the output length into the hash, so this is no
  // prefix of a 32-byte one.
  std::string hash(20, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), hash.size(),
                     reinterpret_cast<const unsigned char*>(public_key.data()), public_key.size(),
                     nullptr, 0);
  return hex(hash);
}

bool seal_bundle(const fs::path& bundle, std::string_view identifier, const fs::path& seed_file) {
  const auto seed = read_file(seed_file);
  // The seed must be exactly 32 raw bytes; a file with a newline added has 33 and is refused.
  // sodium_init gives 1 when already initialised, so only a negative result is a failure.
  if (sodium_init() < 0 || !seed || seed->size() != crypto_sign_SEEDBYTES) return false;
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(public_key, secret_key,
                           reinterpret_cast<const unsigned char*>(seed->data()));
  std::error_code error;
  // Clears an earlier seal and whatever else lies in its folder before the manifest is taken.
  fs::remove_all(bundle / kSealPath.parent_path(), error);
  const auto manifest = bundle_manifest(bundle);
  if (!manifest) return false;
  const std::string text = signed_text(identifier, *manifest);
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), secret_key);
  const Json seal = {
      {"identifier", identifier},
      {"signer", base64_encode({reinterpret_cast<char*>(public_key), sizeof public_key})},
      {"signature", base64_encode({reinterpret_cast<char*>(signature), sizeof signature})}};
  fs::create_directories(bundle / kSealPath.parent_path(), error);
  std::ofstream(bundle / kSealPath) << seal.dump() << "\n";
  return !error;
}

std::optional<Seal> check_seal(const fs::path& bundle) {
  const auto text = read_file(bundle / kSealPath);
  if (sodium_init() < 0 || !text) return std::nullopt;
  const Json seal = Json::parse(*text, nullptr, false);
  // value() throws on a non-object, hence the order of the tests; a missing field yields null,
  // which is no string.
  if (!seal.is_object() || !seal.value("identifier", Json()).is_string() ||
      !seal.value("signer", Json()).is_string() || !seal.value("signature", Json()).is_string()) {
    return std::nullopt;
  }
  const std::string identifier = seal["identifier"];
  const auto signer = base64_decode(seal["signer"]);
  const auto signature = base64_decode(seal["signature"]);
  const auto manifest = bundle_manifest(bundle);
  // The verification reads fixed lengths through raw pointers, 32 bytes of key and 64 of
  // signature, so the sizes must be checked first.
  if (!signer || signer->size() != crypto_sign_PUBLICKEYBYTES || !signature ||
      signature->size() != crypto_sign_BYTES || !manifest) {
    return std::nullopt;
  }
  const std::string signed_bytes = signed_text(identifier, *manifest);
  // The key is the one the seal carries. Success ties the bundle to that key; whose key it is
  // shows only in the returned fingerprint.
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                                  reinterpret_cast<const unsigned char*>(signed_bytes.data()),
                                  signed_bytes.size(),
                                  reinterpret_cast<const unsigned char*>(signer->data())) != 0) {
    return std::nullopt;
  }
  return Seal{identifier, signer_fingerprint(*signer)};
}

}  // namespace stand_in
