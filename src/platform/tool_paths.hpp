#pragma once

#include <filesystem>

namespace platform {

// The macOS command-line tools the app runs. On macOS they are the system's own; elsewhere they
// are the stand-in programs in "stand-ins/" beside the executable where the process started.
enum class Tool { osascript, open, launchctl, hdiutil, ditto, codesign, plist_buddy };

std::filesystem::path tool_path(Tool tool);

// Points the stand-in table at another folder (tests with their own fakes); an empty path goes
// back to the folder beside the executable. Has no effect on macOS.
void set_stand_in_dir(const std::filesystem::path& dir);

}  // namespace platform
