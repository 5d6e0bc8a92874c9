// Stands in for the macOS "open" tool. An application bundle (/…/<name>.app) is started as macOS
// would: its Contents/MacOS/<CFBundleExecutable>, without arguments, also while tests record.
// Other targets go to xdg-open when that is installed (and no test is recording); "-R <path>"
// (reveal in Finder) opens the folder that holds the path, and fails without an opener. System
// Settings addresses have no desktop counterpart here and are only recorded. HALVANE_OPEN_EXIT
// makes every call end with that status, as a failing tool would.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/invocation_log.hpp"
#include "support/plist_text.hpp"

namespace {
constexpr const char* kDesktopOpeners[] = {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open"};

// Returns only when no desktop opener could be started.
void hand_to_desktop(const std::string& target) {
  for (const char* opener : kDesktopOpeners) {
    if (::access(opener, X_OK) == 0) {
      char* args[] = {const_cast<char*>(opener), const_cast<char*>(target.c_str()), nullptr};
      ::execv(opener, args);
    }
  }
}

int open_application(const std::filesystem::path& bundle) {
  const auto executable =
      stand_in::plist_string(bundle / "Contents" / "Info.plist", "CFBundleExecutable");
  if (!executable || executable->empty() || executable->find('/') != std::string::npos) return 1;
  const std::string program = (bundle / "Contents" / "MacOS" / *executable).string();
  char* args[] = {const_cast<char*>(program.c_str()), nullptr};
  ::execv(program.c_str(), args);
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  stand_in::record_invocation("open", argc, argv);
  if (const char* code = std::getenv("HALVANE_OPEN_EXIT"); code != nullptr && *code != 0) {
    return std::atoi(code);
  }
  if (argc == 3 && std::string_view(argv[1]) == "-R") {
    if (stand_in::recording()) return 0;
    // Nothing revealed: the caller must not say the file is shown.
    hand_to_desktop(std::filesystem::path(argv[2]).parent_path().string());
    return 1;
  }
  if (argc != 2) return 0;
  const std::string_view target = argv[1];
  std::string_view bundle = target;
  while (bundle.size() > 1 && bundle.ends_with('/')) bundle.remove_suffix(1);
  // Only a path: the web site's own address ends in ".app" as well.
  if (bundle.starts_with('/') && std::filesystem::path(bundle).extension() == ".app") {
    return open_application(bundle);
  }
  if (stand_in::recording()) return 0;
  if (target.starts_with("x-apple.")) return 0;
  hand_to_desktop(argv[1]);
  return 0;
}
