#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The macOS tools the updater runs (hdiutil, ditto, codesign, PlistBuddy), through the platform's
// tool table. Their own output goes only to the log.
namespace update {

// Runs the program with the arguments and waits. False when it could not start or did not end
// with success; both are logged with the program and its standard error.
bool run_system_tool(const std::filesystem::path& program, const std::vector<std::string>& args);

// PlistBuddy's "Print :<key>" of the property list, trimmed; none when it fails.
std::optional<std::string> read_plist_value(const std::filesystem::path& plist,
                                            const std::string& key);

// "hdiutil detach -force", then the mount-point folder goes when it is empty.
void detach_disk_image(const std::filesystem::path& mount_point);

}  // namespace update
