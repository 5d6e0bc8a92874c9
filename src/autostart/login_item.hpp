#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

// Start at login: switching the LaunchAgent on and off, asking the service manager whether the
// user disabled it, and keeping its executable path current.
namespace autostart {

// A mounted disk image (below /Volumes) or a location the system translocated the app to.
bool is_disk_image_or_translocated(const std::filesystem::path& path);

// True when the service manager lists our job as disabled in the user's domain; false also when
// it cannot be asked.
bool launch_agent_is_disabled();

// The answer of "print-disabled" read for our job.
bool lists_job_as_disabled(std::string_view print_disabled_output);

// What the menu and the settings page show: the file exists as a regular file and the job is not
// disabled.
bool launch_at_login_enabled();

// On writes the file (refused from a disk image) and re-enables a disabled job; off removes the
// file. The error is the text for the user.
std::expected<void, std::string> set_launch_at_login(bool on, const std::filesystem::path& exe);
std::expected<void, std::string> set_launch_at_login(bool on);

// At host start: an installed app that was moved rewrites an existing file to its new path. An
// absent file is never created here.
void refresh_launch_agent(const std::filesystem::path& exe);
void refresh_launch_agent();

}  // namespace autostart
