/*
 * Serialises processes on a locked file whose short text records how far the folder choice has
 * gone. open_coordination polls for the lock until the deadline and returns it as a
 * CoordinationLock, which the phase functions then need. The record moves forward only:
 * claim_coordination_phase turns an empty file into P, and commit_coordination_phase turns P into
 * N, each reading the file again first. Content that matches no known record is an error and is
 * never overwritten here.
 */
#include "datadir/coordination.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "datadir/dir_chain.hpp"
#include "product.hpp"

namespace datadir {
namespace {

using Kind = DataDirErrorKind;
using Stage = DataDirStage;

// Part of the record text, which is compared as a whole: after a change, existing records fail
// with CoordProtocol.
constexpr int kProtocolVersion = 1;
constexpr auto kLockPollInterval = std::chrono::milliseconds(20);

OsError last_os_error() { return OsError::from_errno(errno); }

// Replaces the whole content with the record and flushes it to the device.
std::expected<void, OsError> write_record(const CoordinationLock& lock, CoordinationPhase phase) {
  const std::string record = coordination_record(phase);
  std::size_t written = 0;
  while (written < record.size()) {
    const ssize_t n = ::pwrite(lock.file().fd(), record.data() + written, record.size() - written,
                               static_cast<off_t>(written));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_os_error());
    }
    // pwrite may take fewer bytes than offered, so the loop goes on from where it stopped.
    written += static_cast<std::size_t>(n);
  }
  // Cutting the file after the write, not before, keeps it from being empty in between; an empty
  // file would read as not yet claimed.
  if (::ftruncate(lock.file().fd(), static_cast<off_t>(record.size())) != 0) {
    return std::unexpected(last_os_error());
  }
  return lock.fs().sync_file(lock.file());
}

std::expected<CoordinationPhase, DataDirError> read_phase(const CoordinationLock& lock) {
  auto bytes = read_coordination_record(lock.file());
  if (!bytes) return std::unexpected(bytes.error());
  return parse_coordination_phase(*bytes);
}

}  // namespace

std::string coordination_record(CoordinationPhase phase) {
  return "HALVANE-DATADIR-" + std::to_string(kProtocolVersion) +
         " phase=" + (phase == CoordinationPhase::kCommitted ? "N" : "P") + "\n";
}

CoordinationLock::CoordinationLock(std::filesystem::path path, DataDirFs& fs, OpenFile file)
    : path_(std::move(path)), fs_(&fs), file_(std::move(file)) {}

// The destructor unlocks whenever its file is open, so this relies on OpenFile's move leaving the
// source closed; otherwise the moved-from object would release the new owner's lock.
CoordinationLock::CoordinationLock(CoordinationLock&& other) noexcept
    : path_(std::move(other.path_)), fs_(other.fs_), file_(std::move(other.file_)) {}

CoordinationLock::~CoordinationLock() {
  if (!file_.is_open()) return;
  (void)fs_->unlock(file_);
  file_.close();
}

std::filesystem::path coordination_folder(const DataDirLayout& layout) {
  return layout.root / product::kCoordinationIdentifier;
}

std::expected<CoordinationLock, DataDirError> open_coordination(const DataDirRequest& request,
                                                                DataDirFs& fs,
                                                                const DataDirLayout& layout,
                                                                std::uint8_t& steps) {
  auto folder = ensure_dir_chain(fs, coordination_folder(layout), request.deadline, steps);
  if (!folder) return std::unexpected(folder.error());
  const std::filesystem::path lock_path = *folder / kCoordinationLockName;
  auto file = fs.open_checked_lock_file(lock_path);
  if (!file) return data_dir_failure(Kind::CoordOpen, Stage::S1, steps, file.error());
  while (true) {
    auto attempt = fs.try_lock(*file);
    if (!attempt) return data_dir_failure(Kind::CoordLock, Stage::S2, steps, attempt.error());
    if (*attempt == LockAttempt::kLocked) break;
    const auto left = request.deadline - std::chrono::steady_clock::now();
    // Checked after the attempt, so the lock is tried at least once even when the deadline has
    // already passed.
    if (left <= decltype(left)::zero())
      return data_dir_failure(Kind::CoordTimeout, Stage::S2, steps);
    // Never sleeps past the deadline: with 7 ms left it waits 7 ms instead of 20, tries once more
    // and then times out.
    fs.sleep_for(std::min<std::chrono::nanoseconds>(kLockPollInterval, left));
  }
  CoordinationLock lock(lock_path, fs, std::move(*file));
  // The file may have been replaced between opening and locking. A lock on a file the path no
  // longer names would not exclude a process that opens the path now.
  if (!fs.path_names_file(lock.file(), lock_path)) {
    return data_dir_failure(Kind::CoordIdentityChanged, Stage::S2, steps);
  }
  return lock;
}

std::expected<std::string, DataDirError> read_coordination_record(const OpenFile& file) {
  // Reading moves the file offset and the record is read more than once through the same
  // descriptor, so each read starts by rewinding.
  if (::lseek(file.fd(), 0, SEEK_SET) != 0) {
    return data_dir_failure(Kind::CoordProtocol, Stage::S2, 0, last_os_error());
  }
  // The extra byte reveals an overlong file without reading all of it: 128 bytes pass, while a
  // file of 129 or more fills the buffer and is refused.
  std::string bytes(kMaxRecordBytes + 1, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = ::read(file.fd(), bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return data_dir_failure(Kind::CoordProtocol, Stage::S2, 0, last_os_error());
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled > kMaxRecordBytes) return data_dir_failure(Kind::CoordProtocol, Stage::S2);
  bytes.resize(filled);
  return bytes;
}

std::expected<CoordinationPhase, DataDirError> parse_coordination_phase(std::string_view bytes) {
  if (bytes.empty()) return CoordinationPhase::kEmpty;
  if (bytes == coordination_record(CoordinationPhase::kPrepared)) {
    return CoordinationPhase::kPrepared;
  }
  if (bytes == coordination_record(CoordinationPhase::kCommitted)) {
    return CoordinationPhase::kCommitted;
  }
  return data_dir_failure(Kind::CoordProtocol, Stage::S2);
}

std::expected<CoordinationPhase, DataDirError> claim_coordination_phase(
    const CoordinationLock& lock, Deadline deadline) {
  auto phase = read_phase(lock);
  if (!phase) return std::unexpected(phase.error());
  // A phase P found here was left by a run that did not reach the commit; it is returned unchanged
  // and the caller carries on from it.
  if (*phase != CoordinationPhase::kEmpty) return *phase;
  if (deadline_passed(deadline)) return data_dir_failure(Kind::ParentBudgetExhausted, Stage::S2);
  if (auto written = write_record(lock, CoordinationPhase::kPrepared); !written) {
    return data_dir_failure(Kind::CoordProtocol, Stage::S2, 0, written.error());
  }
  return CoordinationPhase::kPrepared;
}

std::expected<void, DataDirError> commit_coordination_phase(const CoordinationLock& lock,
                                                            Deadline deadline, std::uint8_t steps) {
  // Checked again because the folder work since locking takes time in which the lock file could
  // have been replaced.
  if (!lock.fs().path_names_file(lock.file(), lock.path())) {
    return data_dir_failure(Kind::CoordIdentityChanged, Stage::S5);
  }
  auto phase = read_phase(lock);
  if (!phase) return std::unexpected(phase.error());
  switch (*phase) {
    // The claim left P or N under this same lock, so an empty record means something else changed
    // the file.
    case CoordinationPhase::kEmpty:
      return data_dir_failure(Kind::CoordProtocol, Stage::S5);
    case CoordinationPhase::kCommitted:
      return {};
    case CoordinationPhase::kPrepared:
      break;
  }
  if (deadline_passed(deadline))
    return data_dir_failure(Kind::ParentBudgetExhausted, Stage::S2, steps);
  if (auto written = write_record(lock, CoordinationPhase::kCommitted); !written) {
    // The failed write may still have changed the record on disk, so the attempt is reported among
    // the steps.
    return data_dir_failure(Kind::CommitRecordFailed, Stage::S5, steps | step::kCommitAttempted,
                            written.error());
  }
  return {};
}

}  // namespace datadir
