#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// A plain ustar archive of in-memory files, as the diagnostics package is written.
namespace devcore {

struct ArchiveEntry {
  std::string name;  // relative, at most 100 bytes
  std::string content;
};

// Writes the archive (0600) whole; an entry name that does not fit the header is an error.
std::expected<void, std::string> write_tar(const std::filesystem::path& path,
                                           const std::vector<ArchiveEntry>& entries);

}  // namespace devcore
