/*
 * Walks and creates folder chains one name at a time, so that a folder is opened and checked
 * before the next name is looked up in it. split_anchor turns a path into names, ensure_dir_chain
 * walks them, and create_new_root uses that walk for missing parents before making the last folder
 * itself. inspect_dir_entry only looks and changes nothing. The `steps` bits are added to, never
 * cleared, and travel inside errors, so a failure still tells what was already changed on disk.
 */
#include "datadir/dir_chain.hpp"

#include <sys/stat.h>

#include "datadir/path_components.hpp"

namespace datadir {
namespace {

using Kind = DataDirErrorKind;
using Stage = DataDirStage;

// False for "/" (nothing after the root) and for a bare "name" (no parent part); "/a" gives true,
// with "/" as its parent.
bool has_parent(const std::filesystem::path& path) {
  return path.has_relative_path() && path.has_parent_path() && path.parent_path() != path;
}

}  // namespace

// "/a//b/./c" gives the root "/" and the names a, b, c. A relative or empty path is refused, and
// so is "..", because names alone cannot express a step back.
std::expected<Anchor, DataDirError> split_anchor(const std::filesystem::path& path) {
  if (!path.native().starts_with('/')) return data_dir_failure(Kind::UntrustedPath, Stage::S1);
  Anchor anchor{"/", {}};
  for (auto& component : path_components(path)) {
    if (component.parent) return data_dir_failure(Kind::UntrustedPath, Stage::S1);
    anchor.names.push_back(std::move(component.name));
  }
  return anchor;
}

std::expected<std::filesystem::path, DataDirError> ensure_dir_chain(
    DataDirFs& fs, const std::filesystem::path& path, Deadline deadline, std::uint8_t& steps) {
  auto anchor = split_anchor(path);
  if (!anchor) return std::unexpected(anchor.error());
  std::filesystem::path current = anchor->root;
  for (const std::string& name : anchor->names) {
    // Looked at before each folder, so a long chain stops between two folders, never halfway
    // through one.
    if (deadline_passed(deadline))
      return data_dir_failure(Kind::ParentBudgetExhausted, Stage::S2, steps);
    auto checked = fs.open_checked_dir(current, name);
    // Only a missing folder is created. One that exists but fails its checks keeps its error and
    // ends the walk below.
    if (!checked && checked.error().is_not_found()) {
      if (auto made = fs.make_dir(current / name); !made) {
        return data_dir_failure(Kind::CoordOpen, Stage::S1, steps, made.error());
      }
      steps |= step::kCoordinationCreated;
      // Opened again after creation because another process may have made the folder first;
      // whoever made it, it must pass the same checks.
      checked = fs.open_checked_dir(current, name);
    }
    if (!checked) return data_dir_failure(Kind::CoordOpen, Stage::S1, steps, checked.error());
    current = std::move(*checked);
  }
  return current;
}

std::expected<DirState, DataDirError> inspect_dir_entry(DataDirFs& fs,
                                                        const std::filesystem::path& folder,
                                                        DataDirStage stage) {
  auto status = fs.stat_path(folder);
  if (!status) {
    // A missing folder is an answer here, not a failure; other stat errors are failures.
    if (status.error().is_not_found()) return DirState::kMissing;
    return data_dir_failure(Kind::InspectNew, stage, 0, status.error());
  }
  if (!S_ISDIR(status->st_mode)) return data_dir_failure(Kind::InvalidLayout, stage);
  FirstEntry entry = fs.first_entry(folder);
  switch (entry.kind) {
    case FirstEntry::Kind::kName:
      return DirState::kNotEmpty;
    case FirstEntry::Kind::kEmpty:
      return DirState::kEmpty;
    case FirstEntry::Kind::kEntryError:
    case FirstEntry::Kind::kListingError:
      break;
  }
  return data_dir_failure(Kind::InspectNew, stage, 0, std::move(entry.error));
}

std::expected<void, DataDirError> create_new_root(Deadline deadline, DataDirFs& fs,
                                                  const std::filesystem::path& new_dir,
                                                  std::uint8_t& steps) {
  if (has_parent(new_dir) && !fs.stat_path(new_dir.parent_path())) {
    if (deadline_passed(deadline))
      return data_dir_failure(Kind::ParentBudgetExhausted, Stage::S2, steps);
    if (auto chain = ensure_dir_chain(fs, new_dir.parent_path(), deadline, steps); !chain) {
      return std::unexpected(chain.error());
    }
    // Set only once the whole chain stands. If the chain fails halfway, folders it made show as
    // kCoordinationCreated alone.
    steps |= step::kNewParentsCreated;
  }
  // Asked again because walking the parents may have used up the time left.
  if (deadline_passed(deadline))
    return data_dir_failure(Kind::ParentBudgetExhausted, Stage::S2, steps);
  if (auto made = fs.make_dir(new_dir); !made) {
    return data_dir_failure(Kind::CoordOpen, Stage::S5, steps, made.error());
  }
  steps |= step::kNewRootCreated;
  return {};
}

}  // namespace datadir
