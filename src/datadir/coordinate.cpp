/*
 * Settles which data folder the process uses. Unless the request alone decides or names an
 * explicit home, coordinate_default takes the lock, claims the phase and looks at both default
 * folders. A committed phase is only verified; a prepared one leads to creating or migrating the
 * new folder and then to the commit. The steps byte travels through these calls so that a later
 * failure can report what was already changed.
 */
#include "datadir/coordinate.hpp"

#include <sys/stat.h>

#include "datadir/coordination.hpp"
#include "datadir/dir_chain.hpp"
#include "datadir/explicit_path.hpp"
#include "datadir/legacy_migration.hpp"

namespace datadir {
namespace {

using Kind = DataDirErrorKind;
using Stage = DataDirStage;
namespace fs = std::filesystem;

// The move happened earlier: only check that it still holds.
std::expected<fs::path, DataDirError> verify_committed(
    const DataDirLayout& layout, const std::expected<FileStatus, OsError>& legacy,
    const std::expected<FileStatus, OsError>& new_dir, std::uint8_t steps) {
  // A successful stat means something stands at the old path again, whatever its type.
  if (legacy) return data_dir_failure(Kind::ExternalLegacyReappeared, Stage::S3, steps);
  if (!new_dir)
    return data_dir_failure(Kind::CommittedNewMissing, Stage::S3, steps, new_dir.error());
  if (!S_ISDIR(new_dir->st_mode))
    return data_dir_failure(Kind::CommittedNewMissing, Stage::S3, steps);
  return layout.new_dir;
}

std::expected<void, DataDirError> prepare_new_dir(const DataDirRequest& request, DataDirFs& fs,
                                                  const DataDirLayout& layout,
                                                  const std::expected<FileStatus, OsError>& legacy,
                                                  std::uint8_t& steps) {
  if (legacy && !S_ISDIR(legacy->st_mode))
    return data_dir_failure(Kind::InvalidLayout, Stage::S3, steps);
  // Only "not found" counts as absence. After any other error a legacy folder may still exist, and
  // starting with a new one would leave its data behind.
  if (!legacy && !legacy.error().is_not_found()) {
    return data_dir_failure(Kind::InspectOld, Stage::S3, steps, legacy.error());
  }
  auto state = inspect_dir_entry(fs, layout.new_dir, Stage::S3);
  if (!state) return std::unexpected(state.error());
  if (!legacy) {
    // A new folder that is already there is kept as it is, so a run that stopped between creating
    // it and committing can be repeated.
    if (*state != DirState::kMissing) return {};
    return create_new_root(request.deadline, fs, layout.new_dir, steps);
  }
  // With a legacy folder still to be moved, content in the new one would mean two sets of data,
  // and neither is chosen over the other.
  if (*state == DirState::kNotEmpty)
    return data_dir_failure(Kind::DirectoryConflict, Stage::S3, steps);
  if (auto reason = legacy_dir_busy(layout.legacy)) {
    return std::unexpected(legacy_busy_error(*reason, layout.legacy));
  }
  return migrate_legacy_dir(request, fs, layout, steps);
}

std::expected<fs::path, DataDirError> coordinate_default(const DataDirRequest& request,
                                                         DataDirFs& fs,
                                                         const DataDirLayout& layout) {
  std::uint8_t steps = 0;
  auto lock = open_coordination(request, fs, layout, steps);
  if (!lock) return std::unexpected(lock.error());
  auto phase = claim_coordination_phase(*lock, request.deadline);
  if (!phase) return std::unexpected(phase.error());
  // Both folders are looked at only once the lock is held, so another process that honours the
  // lock cannot move them between this look and the steps based on it.
  const auto legacy = fs.stat_path(layout.legacy);
  const auto new_dir = fs.stat_path(layout.new_dir);
  if (*phase == CoordinationPhase::kCommitted) {
    return verify_committed(layout, legacy, new_dir, steps);
  }
  if (auto prepared = prepare_new_dir(request, fs, layout, legacy, steps); !prepared) {
    return std::unexpected(prepared.error());
  }
  // The commit comes last: if preparation fails, the record stays at phase P and the next start
  // prepares again instead of demanding a finished new folder.
  if (auto committed = commit_coordination_phase(*lock, request.deadline, steps); !committed) {
    return std::unexpected(committed.error());
  }
  return layout.new_dir;
}

}  // namespace

std::expected<fs::path, DataDirError> coordinate_data_dir(const DataDirRequest& request,
                                                          DataDirFs& fs) {
  // Without default folders (or with a layer that coordinates elsewhere) there is nothing to
  // serialise on: the choice is made without touching the file system.
  if (fs.bypass_coordination() || !request.layout) return explicit_data_dir(request);
  if (explicit_home_value(request)) return coordinate_explicit_path(request, fs);
  return coordinate_default(request, fs, *request.layout);
}

}  // namespace datadir
