#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace update {

// A newer version that the feed offers, checked.
struct UpdateOffer {
  std::optional<std::uint64_t> size;  // the installer's bytes, when the feed gave a sound number
  std::string version;                // without leading "v"s
  std::string current_version;        // the running application's
  std::string url;                    // the installer's address, not empty
  std::string signature;              // Base64 of the installer's minisign signature file
  std::optional<std::string> notes;   // release notes, never blank

  bool operator==(const UpdateOffer&) const = default;
};

}  // namespace update
