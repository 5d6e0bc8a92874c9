#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

// Signs `file` with the minisign tool and returns what a feed's `signature` holds: Base64 of the
// whole signature file. `key` defaults to the key the test programs trust.
struct SignOptions {
  std::filesystem::path key;
  bool legacy = false;
};
std::string minisign_signature(const std::filesystem::path& file, const std::string& comment,
                               const SignOptions& options = {});

// Standard Base64 with padding.
std::string base64(std::string_view bytes);

// "timestamp:1<TAB>file:<file><TAB>version:<version>", as the release tooling writes it.
std::string trusted_comment(const std::string& file, const std::string& version);

}  // namespace test_support
