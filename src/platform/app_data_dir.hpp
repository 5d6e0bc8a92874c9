#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// The per-user application-data folder of a reverse-DNS identifier: ~/Library/Application
// Support/<identifier> on macOS, $XDG_DATA_HOME (or ~/.local/share) joined with it elsewhere.
// Nothing when no home folder is known.
std::optional<std::filesystem::path> app_data_dir(std::string_view identifier);

// The user's home folder: HOME when it is set and not empty, else the password database.
std::optional<std::filesystem::path> home_dir();

}  // namespace platform
