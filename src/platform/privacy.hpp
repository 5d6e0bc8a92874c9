#pragma once

#include <filesystem>

// The two macOS privacy permissions that controlling the computer needs. Elsewhere a stand-in
// answers from a small state file, `privacy_state_path()`, that names the granted permissions
// one a line ("screen_recording", "accessibility"); without the file nothing is granted, as on a
// fresh Mac.
namespace platform {

enum class PrivacyPermission { ScreenRecording, Accessibility };

// Whether this process holds the permission now; never asks the user.
bool has_privacy_permission(PrivacyPermission permission);

// Asks the system for the permission: it lists the app in the privacy pane and may prompt.
void request_privacy_permission(PrivacyPermission permission);

// The stand-in's file: ~/.local/state/halvane-privacy. Not used on macOS.
std::filesystem::path privacy_state_path();

}  // namespace platform
