// Stands in for the macOS "open" tool. An application bundle (/…/<name>.app) is started as macOS
// would: its Contents/MacOS/<CFBundleExecutable>, without arguments, also while tests record.
// Other targets go to xdg-open when that is installed (and no test is recording). System
// Settings addresses have no desktop counterpart here and are only recorded.
#include <unistd.h>

#include <filesystem>
#include <string_view>

#include "support/invocation_log.hpp"
#include "support/plist_text.hpp"

namespace {
constexpr const char* kDesktopOpeners[] = {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open"};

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
  for (const char* opener : kDesktopOpeners) {
    if (::access(opener, X_OK) == 0) {
      char* args[] = {const_cast<char*>(opener), argv[1], nullptr};
      ::execv(opener, args);
    }
  }
  return 0;
}
