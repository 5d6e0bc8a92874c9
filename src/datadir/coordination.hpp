#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "datadir/data_dir_error.hpp"
#include "datadir/data_dir_fs.hpp"
#include "datadir/data_dir_request.hpp"

// The coordination object that every process touching the data folder (ours and the core)
// serialises on: `coord.lock` in a folder beside the default data folders, locked exclusively,
// whose content records how far the choice of the data folder has gone.
namespace datadir {

inline constexpr std::string_view kCoordinationLockName = "coord.lock";
inline constexpr std::size_t kMaxRecordBytes = 128;

enum class CoordinationPhase { kPrepared, kCommitted, kEmpty };

// The 26-byte record of a phase, "HALVANE-DATADIR-1 phase=P\n" or "...phase=N\n".
std::string coordination_record(CoordinationPhase phase);

// The open, locked coordination object; released (unlocked, then closed) when it goes.
class CoordinationLock {
 public:
  CoordinationLock(std::filesystem::path path, DataDirFs& fs, OpenFile file);
  ~CoordinationLock();
  CoordinationLock(CoordinationLock&& other) noexcept;
  CoordinationLock& operator=(CoordinationLock&&) = delete;
  CoordinationLock(const CoordinationLock&) = delete;
  CoordinationLock& operator=(const CoordinationLock&) = delete;

  const std::filesystem::path& path() const { return path_; }
  DataDirFs& fs() const { return *fs_; }
  const OpenFile& file() const { return file_; }

 private:
  std::filesystem::path path_;
  DataDirFs* fs_;
  OpenFile file_;
};

std::filesystem::path coordination_folder(const DataDirLayout& layout);

std::expected<CoordinationLock, DataDirError> open_coordination(const DataDirRequest& request,
                                                                DataDirFs& fs,
                                                                const DataDirLayout& layout,
                                                                std::uint8_t& steps);

std::expected<std::string, DataDirError> read_coordination_record(const OpenFile& file);

std::expected<CoordinationPhase, DataDirError> parse_coordination_phase(std::string_view bytes);

// Returns kPrepared or kCommitted; an empty record is claimed by writing phase P.
std::expected<CoordinationPhase, DataDirError> claim_coordination_phase(
    const CoordinationLock& lock, Deadline deadline);

std::expected<void, DataDirError> commit_coordination_phase(const CoordinationLock& lock,
                                                            Deadline deadline, std::uint8_t steps);

}  // namespace datadir
