#pragma once

#include <expected>
#include <filesystem>
#include <string>

// Where the installed application lives, for the updater.
namespace update {

inline constexpr std::string_view kStagedBundleName = ".Halvane-update.app";
inline constexpr std::string_view kOldBundleName = ".Halvane-old.app";

// The application bundle that holds the running executable (<bundle>.app/Contents/MacOS/<exe>),
// or the user's text of why there is none.
std::expected<std::filesystem::path, std::string> installed_app_bundle();

// Success when the bundle may be replaced in place: not run translocated, and its folder
// writable by this process. The failure is the user's text.
std::expected<void, std::string> check_update_location(const std::filesystem::path& bundle);

// Tests run the updater as if the executable lay at `exe` (a fake installed bundle); an empty
// path goes back to the running executable.
void set_executable_for_tests(const std::filesystem::path& exe);

// The bundle for a canonical executable path; no file is looked at.
std::expected<std::filesystem::path, std::string> app_bundle_of(const std::filesystem::path& exe);

// Removes a folder with its content, or a file or link itself; nothing there is success.
std::expected<void, std::string> remove_update_path(const std::filesystem::path& path);

}  // namespace update
