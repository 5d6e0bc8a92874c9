#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <vector>

#include "datadir/data_dir_error.hpp"
#include "datadir/data_dir_fs.hpp"
#include "datadir/data_dir_request.hpp"
#include "datadir/path_components.hpp"

// A data home named by OSTREL_HOME. When the default folders are known, the path is walked from
// the root under the coordination lock and every folder on the way must pass the folder checks;
// nothing is created.
namespace datadir {

inline constexpr std::size_t kMaxExplicitHomeBytes = 8192;

// OSTREL_HOME when set and not empty.
std::optional<std::filesystem::path> explicit_home_value(const DataDirRequest& request);

// Without default folders: the value (or "ostrel-data") made absolute against base_dir, without
// touching the file system.
std::expected<std::filesystem::path, DataDirError> explicit_data_dir(const DataDirRequest& request);

std::expected<std::filesystem::path, DataDirError> coordinate_explicit_path(
    const DataDirRequest& request, DataDirFs& fs);

// OSTREL_HOME names the new default folder: the default protocol, except that a legacy folder is
// never taken over.
std::expected<std::filesystem::path, DataDirError> coordinate_explicit_new(
    const DataDirRequest& request, DataDirFs& fs, const DataDirLayout& layout);

// Walks `names` from the last folder of `stack`, checking each folder it enters.
std::expected<void, DataDirError> resolve_checked_path(DataDirFs& fs,
                                                       std::vector<std::filesystem::path>& stack,
                                                       const std::vector<PathComponent>& names,
                                                       Deadline deadline);

}  // namespace datadir
