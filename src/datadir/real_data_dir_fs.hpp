#pragma once

#include "datadir/data_dir_fs.hpp"

namespace datadir {

// The operating system's file system with the checks every folder on the way to the data home
// and the coordination lock file must pass. Holds no state.
class RealDataDirFs : public DataDirFs {
 public:
  bool bypass_coordination() override;
  std::expected<FileStatus, OsError> stat_path(const std::filesystem::path& path) override;
  std::expected<std::filesystem::path, OsError> open_checked_dir(const std::filesystem::path& base,
                                                                 const std::string& name) override;
  std::expected<OpenFile, OsError> open_checked_lock_file(
      const std::filesystem::path& path) override;
  std::expected<void, OsError> make_dir(const std::filesystem::path& path) override;
  std::expected<void, OsError> rename_path(const std::filesystem::path& from,
                                           const std::filesystem::path& to) override;
  FirstEntry first_entry(const std::filesystem::path& folder) override;
  std::expected<LockAttempt, OsError> try_lock(const OpenFile& file) override;
  std::expected<void, OsError> unlock(const OpenFile& file) override;
  std::expected<void, OsError> sync_file(const OpenFile& file) override;
  bool file_matches_identity(const OpenFile& file, FileIdentity identity) override;
  bool path_names_file(const OpenFile& file, const std::filesystem::path& path) override;
  void sleep_for(std::chrono::nanoseconds duration) override;
  bool is_transient(const OsError& error) override;
};

}  // namespace datadir
