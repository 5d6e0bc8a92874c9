#include "platform/user_temp_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {
std::string os_error(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

#ifndef __APPLE__
// Creates the folder or takes the one that is there, provided it is ours and no link; the mode
// is then forced to 0700 on the descriptor, so a swap after the check cannot redirect it.
std::expected<std::filesystem::path, std::string> private_folder(const std::filesystem::path& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(os_error("mkdir", dir));
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::unexpected(os_error("open", dir));
  struct stat info {};
  std::string problem;
  if (::fstat(fd, &info) != 0) {
    problem = os_error("stat", dir);
  } else if (info.st_uid != ::geteuid()) {
    problem = "temporary folder " + dir.string() + " belongs to uid " + std::to_string(info.st_uid);
  } else if ((info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
    problem = os_error("chmod", dir);
  }
  ::close(fd);
  if (!problem.empty()) return std::unexpected(problem);
  return dir;
}
#endif
}  // namespace

std::expected<std::filesystem::path, std::string> user_temp_dir() {
#ifdef __APPLE__
  char buffer[PATH_MAX];
  std::size_t size = ::confstr(_CS_DARWIN_USER_TEMP_DIR, buffer, sizeof buffer);
  if (size == 0 || size > sizeof buffer) return std::unexpected("no per-user temporary folder");
  return std::filesystem::path(buffer);
#else
  std::filesystem::path base = "/tmp";
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && tmpdir[0] == '/') {
    base = tmpdir;
  }
  return private_folder(base / ("halvane-" + std::to_string(::geteuid())));
#endif
}

}  // namespace platform
