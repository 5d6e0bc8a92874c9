#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Files of the data home that several parts of the program name, and the executable's
// neighbourhood.
namespace datadir {

// desktop-ui.json in the data home (through the guard).
std::filesystem::path ui_prefs_path();

// "数据目录已迁移:{from} → {data home}" when the data home holds a migration marker with a
// non-empty from= line; the marker is left as it is.
std::optional<std::string> read_migration_marker();

// The note for a marker's content; the first from= line decides.
std::optional<std::string> migration_note(std::string_view marker,
                                          const std::filesystem::path& data_dir);

// True when a regular file (or a link to one) named halvane-core lies beside the executable.
bool core_beside_exe();
bool core_beside(const std::filesystem::path& exe);

}  // namespace datadir
