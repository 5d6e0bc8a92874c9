#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "datadir/data_dir_error.hpp"
#include "datadir/data_dir_fs.hpp"
#include "datadir/data_dir_request.hpp"

// Moving the data folder of the earlier layout to the new place: one rename, and a marker file
// that says where it came from.
namespace datadir {

inline constexpr std::string_view kMigrationMarkerName = "data-dir-migrated.txt";

// Both folders must be absolute, named by the product's identifiers and side by side.
std::expected<DataDirLayout, DataDirError> classify_data_dirs(const std::filesystem::path& legacy,
                                                              const std::filesystem::path& new_dir);

// Why the legacy folder is in use (a running older client holds one of its locks, or a crashed
// core left engine records), or nothing when it may be moved.
std::optional<std::string> legacy_dir_busy(const std::filesystem::path& legacy);

DataDirError legacy_busy_error(std::string_view reason, const std::filesystem::path& legacy);

std::expected<void, DataDirError> migrate_legacy_dir(const DataDirRequest& request, DataDirFs& fs,
                                                     const DataDirLayout& layout,
                                                     std::uint8_t& steps);

// Writes the marker into the new folder unless one exists already; best effort.
std::expected<void, platform::OsError> write_migration_marker(const std::filesystem::path& legacy,
                                                              const std::filesystem::path& new_dir);

// "YYYYMMDDTHHMMSSZ" in UTC; a clock before 1970 counts as 1970-01-01 00:00:00.
std::string marker_time(std::chrono::system_clock::time_point now);

}  // namespace datadir
