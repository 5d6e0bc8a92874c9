/*
 * Produces update signatures by running the minisign tool on a file, reading the signature file it
 * writes and encoding that whole file as Base64 text. The comment passed in becomes the
 * signature's trusted comment, which trusted_comment can build.
 */
#include "installer_signing.hpp"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

#include "app_bundle.hpp"

namespace fs = std::filesystem;

namespace test_support {
namespace {
const fs::path kSigningFixtures = fs::path(HALVANE_SOURCE_DIR) / "tests/fixtures/update";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t chunk = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      chunk = chunk << 8 | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
    }
    for (std::size_t j = 0; j < 4; ++j) {
      // A group of n bytes gives n + 1 digits, then padding. The single byte "M" (0x4D) fills the
      // chunk as 0x4D0000, whose first two digits are T and Q, giving "TQ==".
      out += j <= n ? kDigits[(chunk >> (18 - 6 * j)) & 63] : '=';
    }
  }
  return out;
}

std::string minisign_signature(const fs::path& file, const std::string& comment,
                               const SignOptions& options) {
  const fs::path key = options.key.empty() ? kSigningFixtures / "signing.key" : options.key;
  // The signature file is written beside the signed file and stays there.
  const fs::path signature = file.string() + ".minisig";
  std::vector<std::string> args = {"-S", "-s", key, "-m", file, "-x", signature, "-t", comment};
  if (options.legacy) args.push_back("-l");
  (void)run_to_end("/usr/bin/minisign", args);
  return base64(read_file(signature));
}

std::string trusted_comment(const std::string& file, const std::string& version) {
  return "timestamp:1\tfile:" + file + "\tversion:" + version;
}

}  // namespace test_support
