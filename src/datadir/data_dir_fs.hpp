#pragma once

#include <sys/stat.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>

#include "datadir/open_file.hpp"
#include "platform/os_error.hpp"

namespace datadir {

using platform::OsError;
using FileStatus = struct ::stat;

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

// What listing a folder found first.
struct FirstEntry {
  enum class Kind { kName, kEmpty, kEntryError, kListingError };
  Kind kind = Kind::kEmpty;
  std::string name;
  OsError error;
};

enum class LockAttempt { kLocked, kWouldBlock };

// Every file-system step of the data-folder coordination goes through this table, so the
// coordination can be driven against a scripted stand-in. RealDataDirFs is the one production
// implementation and carries the safety checks.
class DataDirFs {
 public:
  virtual ~DataDirFs() = default;

  virtual bool bypass_coordination() = 0;
  // Status of the path itself; a symbolic link is reported, not followed.
  virtual std::expected<FileStatus, OsError> stat_path(const std::filesystem::path& path) = 0;
  // Opens base/name, checks it as a folder fit to lead to the data home, closes it and returns
  // the joined path.
  virtual std::expected<std::filesystem::path, OsError> open_checked_dir(
      const std::filesystem::path& base, const std::string& name) = 0;
  virtual std::expected<OpenFile, OsError> open_checked_lock_file(
      const std::filesystem::path& path) = 0;
  // Creates this one folder with mode 0700; one that exists already counts as made.
  virtual std::expected<void, OsError> make_dir(const std::filesystem::path& path) = 0;
  virtual std::expected<void, OsError> rename_path(const std::filesystem::path& from,
                                                   const std::filesystem::path& to) = 0;
  virtual FirstEntry first_entry(const std::filesystem::path& folder) = 0;
  virtual std::expected<LockAttempt, OsError> try_lock(const OpenFile& file) = 0;
  virtual std::expected<void, OsError> unlock(const OpenFile& file) = 0;
  virtual std::expected<void, OsError> sync_file(const OpenFile& file) = 0;
  virtual bool file_matches_identity(const OpenFile& file, FileIdentity identity) = 0;
  // True while the path still names the open file (same device and inode).
  virtual bool path_names_file(const OpenFile& file, const std::filesystem::path& path) = 0;
  virtual void sleep_for(std::chrono::nanoseconds duration) = 0;
  virtual bool is_transient(const OsError& error) = 0;
};

}  // namespace datadir
