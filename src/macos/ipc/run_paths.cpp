/*
 * Derives a role's lock file and command socket from the data home and the role's stem. Paths
 * start from the absolute data home, so a relative one depends on the current folder at the time
 * of the call. Only ensure_run_dir creates anything on disk; the path functions return a name or
 * an error text.
 */
#include "macos/ipc/run_paths.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "macos/ipc/instance_role.hpp"
#include "platform/os_error.hpp"
#include "platform/user_temp_dir.hpp"

namespace fs = std::filesystem;

namespace ipc {

std::expected<fs::path, std::string> data_dir_absolute(const fs::path& data_dir) {
  if (data_dir.empty()) return std::unexpected("数据目录为空");
  if (data_dir.is_absolute()) return data_dir;
  std::error_code error;
  fs::path current = fs::current_path(error);
  if (error) return std::unexpected(error.message());
  return current / data_dir;
}

std::expected<fs::path, std::string> ensure_run_dir(const fs::path& data_dir) {
  auto base = data_dir_absolute(data_dir);
  if (!base) return std::unexpected(base.error());
  fs::path run = *base / "run";
  std::error_code error;
  fs::create_directories(run, error);
  if (error) return std::unexpected(error.message());
  // create_directories applies the umask and leaves an existing folder's mode alone, so the mode
  // is set explicitly to shut other users out.
  if (::chmod(run.c_str(), 0700) != 0)
    return std::unexpected(platform::OsError::from_errno(errno).text());
  return run;
}

std::expected<fs::path, std::string> instance_lock_path(const fs::path& data_dir,
                                                        std::string_view role) {
  auto base = data_dir_absolute(data_dir);
  if (!base) return std::unexpected(base.error());
  return *base / "run" / (role_stem(role) + ".lock");
}

std::expected<fs::path, std::string> command_socket_path(const fs::path& data_dir,
                                                         std::string_view role) {
  const std::string stem = role_stem(role);
  auto base = data_dir_absolute(data_dir);
  if (!base) return std::unexpected(base.error());
  fs::path in_run = *base / "run" / (stem + ".sock");
  if (in_run.native().size() <= kMaxRunSocketPath) return in_run;
  auto temp = platform::user_temp_dir();
  if (!temp) return std::unexpected(temp.error());
  // The hash separates data homes that share the temporary folder; the stem separates the roles of
  // one data home.
  return *temp / ("hv-" + fnv1a64_hex(base->native()) + "-" + stem + ".sock");
}

std::string fnv1a64_hex(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char byte : bytes) {
    // The XOR comes before the multiplication, as FNV-1a requires; the product wraps modulo 2^64.
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  // Sixteen digits and the terminating zero; the format pads small values, so the length is
  // constant.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace ipc
