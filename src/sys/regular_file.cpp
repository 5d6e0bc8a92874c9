/*
 * Opens and reads files while refusing whatever is not a regular file. open_regular_file is the
 * base of the other two: open_or_replace_regular_file tries it again after removing a foreign
 * entry, and read_regular_file reads through it up to a limit.
 */
#include "sys/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/os_error.hpp"

namespace sys {
namespace {
using platform::OsError;

// Whether something that is neither a regular file nor a folder sits at `path`.
bool holds_foreign_entry(const std::filesystem::path& path) {
  struct stat info {};
  // lstat looks at a link itself, where stat would report the type of its target.
  if (::lstat(path.c_str(), &info) != 0) return false;
  return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}
}  // namespace

std::expected<datadir::OpenFile, platform::OsError> open_regular_file(
    const std::filesystem::path& path, int flags, mode_t mode) {
  datadir::OpenFile file(::open(path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!file.is_open()) return std::unexpected(OsError::from_errno(errno));
  struct stat info {};
  // fstat asks about the file already opened, so swapping the path after the open cannot change
  // the answer.
  if (::fstat(file.fd(), &info) != 0) return std::unexpected(OsError::from_errno(errno));
  if (!S_ISREG(info.st_mode))
    return std::unexpected(OsError::refused(platform::OsErrorCategory::kOther, "不是普通文件"));
  return file;
}

std::expected<datadir::OpenFile, platform::OsError> open_or_replace_regular_file(
    const std::filesystem::path& path, int flags, mode_t mode, bool& replaced) {
  replaced = false;
  auto file = open_regular_file(path, flags, mode);
  // With nothing foreign in the way, the first error is returned unchanged, for example denied
  // permission.
  if (file || !holds_foreign_entry(path)) return file;
  if (::unlink(path.c_str()) != 0) return file;
  replaced = true;
  // O_EXCL makes this fail if something new has appeared at the path since the unlink. `replaced`
  // stays true even then, because the old entry is gone.
  return open_regular_file(path, flags | O_CREAT | O_EXCL, mode);
}

std::expected<std::string, platform::OsError> read_regular_file(const std::filesystem::path& path,
                                                                std::size_t limit) {
  auto file = open_regular_file(path, O_RDONLY);
  if (!file) return std::unexpected(file.error());
  std::string content;
  std::array<char, 16 * 1024> buffer;
  for (;;) {
    const ssize_t got = ::read(file->fd(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(OsError::from_errno(errno));
    if (got == 0) return content;
    // Checked before appending, so the content never outgrows the limit: with a limit of 10, 8
    // bytes held and 4 more read are refused, while exactly 10 pass.
    if (content.size() + static_cast<std::size_t>(got) > limit) {
      return std::unexpected(OsError::refused(platform::OsErrorCategory::kOther,
                                              "大于 " + std::to_string(limit) + " 字节"));
    }
    content.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace sys
