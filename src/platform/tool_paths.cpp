/*
 * Maps a tool to the path of the program to run. On macOS the paths are fixed; elsewhere the
 * tool's file name is joined to a folder, which is the override when one is set and otherwise the
 * folder worked out at start-up. Nothing here checks that the program exists.
 */
#include "platform/tool_paths.hpp"

#include <mutex>

#include "platform/executable_path.hpp"

namespace platform {
namespace {
#ifdef __APPLE__
const char* system_path(Tool tool) {
  switch (tool) {
    case Tool::osascript:
      return "/usr/bin/osascript";
    case Tool::open:
      return "/usr/bin/open";
    case Tool::launchctl:
      return "/bin/launchctl";
    case Tool::hdiutil:
      return "/usr/bin/hdiutil";
    case Tool::ditto:
      return "/usr/bin/ditto";
    case Tool::codesign:
      return "/usr/bin/codesign";
    case Tool::plist_buddy:
      return "/usr/libexec/PlistBuddy";
  }
  return "";
}
#else
const char* stand_in_name(Tool tool) {
  switch (tool) {
    case Tool::osascript:
      return "osascript";
    case Tool::open:
      return "open";
    case Tool::launchctl:
      return "launchctl";
    case Tool::hdiutil:
      return "hdiutil";
    case Tool::ditto:
      return "ditto";
    case Tool::codesign:
      return "codesign";
    case Tool::plist_buddy:
      return "PlistBuddy";
  }
  return "";
}

// Guards dir_override, which may be set while another thread asks for a path.
std::mutex dir_mutex;
std::filesystem::path dir_override;
// Taken as the process starts: an update moves the running bundle aside, and the relaunch still
// needs the tools of the place the bundle was started from.
const std::filesystem::path stand_ins_at_start = current_exe_path().parent_path() / "stand-ins";

// Returns a copy made under the lock, so a later override cannot change a path already handed out.
std::filesystem::path stand_in_dir() {
  std::lock_guard lock(dir_mutex);
  if (!dir_override.empty()) return dir_override;
  return stand_ins_at_start;
}
#endif
}  // namespace

std::filesystem::path tool_path(Tool tool) {
#ifdef __APPLE__
  return system_path(tool);
#else
  return stand_in_dir() / stand_in_name(tool);
#endif
}

void set_stand_in_dir([[maybe_unused]] const std::filesystem::path& dir) {
#ifndef __APPLE__
  std::lock_guard lock(dir_mutex);
  dir_override = dir;
#endif
}

}  // namespace platform
