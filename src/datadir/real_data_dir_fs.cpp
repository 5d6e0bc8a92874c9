/*
 * Carries out the folder and lock file operations with system calls and returns failures as
 * OsError values. The two open_checked functions open first and then examine the descriptor, so
 * the checks apply to the object that was opened, not to whatever the path names a moment later.
 * Folders and lock files have separate rules, in check_folder and check_lock_file. The locking
 * calls work on the descriptor of an OpenFile, so that object must stay open as long as its lock
 * is needed.
 */
#include "datadir/real_data_dir_fs.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "base/utf8_lossy.hpp"
#include "platform/fs_checks.hpp"

namespace datadir {
namespace {

using platform::OsErrorCategory;

// Must come straight after the failing call, before anything else can change errno. In a return
// statement the error is built before a local OpenFile closes.
std::unexpected<OsError> last_error() { return std::unexpected(OsError::from_errno(errno)); }

std::unexpected<OsError> refused(OsErrorCategory category, std::string text) {
  return std::unexpected(OsError::refused(category, std::move(text)));
}

std::expected<void, OsError> check_folder(int fd, const FileStatus& status) {
  if (!S_ISDIR(status.st_mode)) return refused(OsErrorCategory::kOther, "组件不是普通目录");
  // Folders of root are accepted beside the user's own, since the upper part of a path usually
  // belongs to root.
  if (status.st_uid != 0 && status.st_uid != ::geteuid()) {
    return refused(OsErrorCategory::kPermissionDenied,
                   "属主异常 uid=" + std::to_string(status.st_uid));
  }
  // Mode 0755 passes; 0775 leaves 0020 and is refused. A sticky bit makes no difference, so 1777
  // is refused as well.
  if ((status.st_mode & 0022) != 0) {
    return refused(OsErrorCategory::kPermissionDenied,
                   "group/other 可写 mode=" + platform::mode_text(status.st_mode));
  }
  // Both bits are needed: 0600 & 0500 leaves 0400, so a folder that can be listed but not entered
  // is refused.
  if ((status.st_mode & 0500) != 0500) {
    return refused(OsErrorCategory::kPermissionDenied,
                   "属主缺 r-x mode=" + platform::mode_text(status.st_mode));
  }
  if (auto acl = platform::check_no_allow_acl(fd); !acl) return std::unexpected(acl.error());
  return platform::check_local_volume(fd);
}

// Stricter than the folder rules: root's files are not accepted for another user, and the
// permissions must be exactly 0600.
std::expected<void, OsError> check_lock_file(int fd, const FileStatus& status) {
  if (!S_ISREG(status.st_mode)) return refused(OsErrorCategory::kOther, "锁文件不是普通文件");
  if (status.st_uid != ::geteuid()) {
    return refused(OsErrorCategory::kPermissionDenied,
                   "锁属主异常 uid=" + std::to_string(status.st_uid));
  }
  // More than one link means the file can also be reached by another name; zero means it was
  // deleted after it was opened.
  if (status.st_nlink != 1) {
    return refused(OsErrorCategory::kPermissionDenied,
                   "锁硬链接数 " + std::to_string(status.st_nlink));
  }
  if ((status.st_mode & 0777) != 0600) {
    return refused(OsErrorCategory::kPermissionDenied,
                   "锁权限异常 mode=" + platform::mode_text(status.st_mode));
  }
  if (auto acl = platform::check_no_allow_acl(fd); !acl) return std::unexpected(acl.error());
  return platform::check_local_volume(fd);
}

}  // namespace

bool RealDataDirFs::bypass_coordination() { return false; }

std::expected<FileStatus, OsError> RealDataDirFs::stat_path(const std::filesystem::path& path) {
  FileStatus status{};
  // lstat looks at a link itself, so a link to a folder is not a folder here, and a dangling link
  // counts as present.
  if (::lstat(path.c_str(), &status) != 0) return last_error();
  return status;
}

std::expected<std::filesystem::path, OsError> RealDataDirFs::open_checked_dir(
    const std::filesystem::path& base, const std::string& name) {
  std::filesystem::path joined = base / name;
  // O_NOFOLLOW covers only the last name, which is why callers walk one name at a time. O_NONBLOCK
  // keeps a FIFO in that place from holding up the open.
  const OpenFile folder(::open(joined.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!folder.is_open()) return last_error();
  FileStatus status{};
  if (::fstat(folder.fd(), &status) != 0) return last_error();
  if (auto checked = check_folder(folder.fd(), status); !checked) {
    return std::unexpected(checked.error());
  }
  return joined;
}

std::expected<OpenFile, OsError> RealDataDirFs::open_checked_lock_file(
    const std::filesystem::path& path) {
  // Without O_EXCL an existing file is opened as well, and it goes through the same checks as a
  // new one.
  OpenFile file(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.is_open()) return last_error();
  FileStatus status{};
  if (::fstat(file.fd(), &status) != 0) return last_error();
  if (auto checked = check_lock_file(file.fd(), status); !checked) {
    return std::unexpected(checked.error());
  }
  return file;
}

std::expected<void, OsError> RealDataDirFs::make_dir(const std::filesystem::path& path) {
  // A name that already exists counts as success, whatever it is; ensure_dir_chain therefore opens
  // and checks it afterwards.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return last_error();
  return {};
}

std::expected<void, OsError> RealDataDirFs::rename_path(const std::filesystem::path& from,
                                                        const std::filesystem::path& to) {
  // Works only within one file system; across two the call fails, and nothing is copied instead.
  if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
  return {};
}

FirstEntry RealDataDirFs::first_entry(const std::filesystem::path& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    return {FirstEntry::Kind::kListingError, {}, OsError::from_errno(errno)};
  }
  FirstEntry result{FirstEntry::Kind::kEmpty, {}, {}};
  while (true) {
    // readdir returns null both at the end and on failure; only errno tells them apart, so it must
    // be zero before each call.
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      if (errno != 0) result = {FirstEntry::Kind::kEntryError, {}, OsError::from_errno(errno)};
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // The name is copied into the result, since the entry's own memory goes when the listing is
    // closed.
    result = {FirstEntry::Kind::kName, text::utf8_lossy(name), {}};
    break;
  }
  ::closedir(listing);
  return result;
}

std::expected<LockAttempt, OsError> RealDataDirFs::try_lock(const OpenFile& file) {
  if (::flock(file.fd(), LOCK_EX | LOCK_NB) == 0) return LockAttempt::kLocked;
  // A lock held elsewhere is a normal answer, kept apart from real errors so that a caller can try
  // again.
  if (errno == EWOULDBLOCK) return LockAttempt::kWouldBlock;
  return last_error();
}

std::expected<void, OsError> RealDataDirFs::unlock(const OpenFile& file) {
  if (::flock(file.fd(), LOCK_UN) != 0) return last_error();
  return {};
}

std::expected<void, OsError> RealDataDirFs::sync_file(const OpenFile& file) {
  return platform::full_sync(file.fd());
}

bool RealDataDirFs::file_matches_identity(const OpenFile& file, FileIdentity identity) {
  FileStatus status{};
  if (::fstat(file.fd(), &status) != 0) return false;
  // Both numbers are needed, because inode numbers are unique only within one device.
  return status.st_dev == identity.device && status.st_ino == identity.inode;
}

// Tells whether the path still leads to the opened file. It gives false once that file was removed
// or replaced, when a link stands in its place, or when either lookup fails.
bool RealDataDirFs::path_names_file(const OpenFile& file, const std::filesystem::path& path) {
  FileStatus of_path{};
  FileStatus of_file{};
  if (::lstat(path.c_str(), &of_path) != 0 || ::fstat(file.fd(), &of_file) != 0) return false;
  return of_path.st_dev == of_file.st_dev && of_path.st_ino == of_file.st_ino;
}

void RealDataDirFs::sleep_for(std::chrono::nanoseconds duration) {
  std::this_thread::sleep_for(duration);
}

bool RealDataDirFs::is_transient(const OsError&) { return false; }

}  // namespace datadir
