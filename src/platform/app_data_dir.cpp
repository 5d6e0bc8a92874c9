/*
 * Finds the home folder and builds the per-user data folder from it. Only paths are computed:
 * nothing is created or checked for existence.
 */
#include "platform/app_data_dir.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace platform {

std::optional<std::filesystem::path> home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home);
  }
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no limit, hence the fixed fallback size.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A missing entry is reported as success with a null result, so both are tested. The strings of
  // the entry lie in the buffer, so the folder is copied into a path before returning.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') {
    return std::nullopt;
  }
  return std::filesystem::path(found->pw_dir);
}

std::optional<std::filesystem::path> app_data_dir(std::string_view identifier) {
#ifdef __APPLE__
  auto home = home_dir();
  if (!home) return std::nullopt;
  return *home / "Library" / "Application Support" / identifier;
#else
  // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg) / identifier;
  }
  auto home = home_dir();
  if (!home) return std::nullopt;
  return *home / ".local" / "share" / identifier;
#endif
}

}  // namespace platform
