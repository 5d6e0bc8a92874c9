/*
 * Asks the dynamic loader on macOS, or the /proc link elsewhere, for the running program's path.
 */
#include "platform/executable_path.hpp"

#ifdef __APPLE__
#include <mach-o/dyld.h>

#include <vector>
#else
#include <system_error>
#endif

namespace platform {

std::filesystem::path current_exe_path() {
#ifdef __APPLE__
  uint32_t size = 0;
  // With no buffer the call fails but stores the needed size, which the second call then uses.
  _NSGetExecutablePath(nullptr, &size);
  std::vector<char> buffer(size + 1, '\0');
  if (size > 0 && _NSGetExecutablePath(buffer.data(), &size) == 0) {
    return std::filesystem::path(buffer.data());
  }
#else
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && !path.empty()) return path;
#endif
  return "halvane.exe";
}

}  // namespace platform
