#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

// The per-user LaunchAgent property list that starts the host, minimised, at login.
namespace autostart {

// ~/Library/LaunchAgents: nothing when HOME is unset or empty.
std::optional<std::filesystem::path> launch_agents_folder();

// <LaunchAgents>/<client identifier>.plist.
std::optional<std::filesystem::path> launch_agent_plist_path();

// The file's whole content for this executable (XML-escaped in the text).
std::string launch_agent_plist_text(const std::filesystem::path& exe);
std::string launch_agent_plist_text();

// Writes the file through a hidden temporary file and a rename, so that a reader sees the old or
// the new file, never a part. The error is the text for the user; the cause is logged.
std::expected<void, std::string> write_launch_agent(const std::filesystem::path& exe);
std::expected<void, std::string> write_launch_agent();

}  // namespace autostart
