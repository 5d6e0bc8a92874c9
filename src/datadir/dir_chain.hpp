#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "datadir/data_dir_error.hpp"
#include "datadir/data_dir_fs.hpp"
#include "datadir/data_dir_request.hpp"

namespace datadir {

// An absolute path as its root and its names; the names keep their bytes exactly, so a walk
// reaches the very folder the path names.
struct Anchor {
  std::filesystem::path root;
  std::vector<std::string> names;
};

std::expected<Anchor, DataDirError> split_anchor(const std::filesystem::path& path);

// Opens and checks every folder from the root down to `path`, creating missing ones with mode
// 0700 (which sets step::kCoordinationCreated in `steps`).
std::expected<std::filesystem::path, DataDirError> ensure_dir_chain(
    DataDirFs& fs, const std::filesystem::path& path, Deadline deadline, std::uint8_t& steps);

enum class DirState { kMissing, kEmpty, kNotEmpty };

std::expected<DirState, DataDirError> inspect_dir_entry(DataDirFs& fs,
                                                        const std::filesystem::path& folder,
                                                        DataDirStage stage);

// Creates the new data folder (0700), and its parents through the checked chain when missing.
std::expected<void, DataDirError> create_new_root(Deadline deadline, DataDirFs& fs,
                                                  const std::filesystem::path& new_dir,
                                                  std::uint8_t& steps);

}  // namespace datadir
