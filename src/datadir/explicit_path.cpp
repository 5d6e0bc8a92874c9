/*
 * Turns a data home given by the user into the folder to use. coordinate_explicit_path first
 * compares the value with the two default folders as text: the new one goes to
 * coordinate_explicit_new, which may create it, and the legacy one is refused. Other values are
 * walked folder by folder under the coordination lock, and the result is compared again, since
 * ".." can lead to a default folder by another spelling. Without a value or a layout the path is
 * only put together as text.
 */
#include "datadir/explicit_path.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>

#include "base/utf8_lossy.hpp"
#include "datadir/coordination.hpp"
#include "datadir/dir_chain.hpp"
#include "product.hpp"

namespace datadir {
namespace {

using Kind = DataDirErrorKind;
using Stage = DataDirStage;
namespace fs = std::filesystem;

// A NUL is refused because system calls would end the path there and reach a different folder. The
// limit counts bytes, not characters: 8192 pass, 8193 do not.
std::expected<fs::path, DataDirError> validated(const fs::path& value) {
  if (value.native().find('\0') != std::string::npos)
    return data_dir_failure(Kind::InvalidInput, Stage::S0);
  if (value.native().size() > kMaxExplicitHomeBytes)
    return data_dir_failure(Kind::UnsupportedPath, Stage::S0);
  return value;
}

bool is_absolute(const fs::path& path) { return path.native().starts_with('/'); }

// Compares steps, not text, so "/a//b/." equals "/a/b". The file system is not asked, and ".." is
// not folded away.
bool same_folder(const fs::path& a, const fs::path& b) {
  return path_components(a) == path_components(b);
}

// Compares exactly, case included, unlike the check in classify_data_dirs.
bool names_product_folder(const fs::path& folder) {
  const std::string last = folder.filename().native();
  return text::is_valid_utf8(last) &&
         (last == product::kDataIdentifier || last == product::kLegacyIdentifier);
}

// The walk that `coordinate_explicit_path` does once it holds the coordination lock.
std::expected<fs::path, DataDirError> walk_explicit(const DataDirRequest& request, DataDirFs& fs,
                                                    const fs::path& value) {
  // Holds the folders entered so far, root first, so that ".." returns to one already checked.
  // With base "/home/u" and value "../x" it grows to "/", "/home", "/home/u", drops the last and
  // ends with "/home/x".
  std::vector<fs::path> stack;
  if (is_absolute(value)) {
    stack.emplace_back("/");
  } else {
    auto base = split_anchor(request.base_dir);
    if (!base) return std::unexpected(base.error());
    stack.push_back(base->root);
    std::vector<PathComponent> base_names;
    // split_anchor has refused "..", so each base step is a plain name.
    for (auto& name : base->names) base_names.push_back({false, std::move(name)});
    if (auto walked = resolve_checked_path(fs, stack, base_names, request.deadline); !walked) {
      return std::unexpected(walked.error());
    }
  }
  // Runs on the same stack, so leading ".." steps in a relative value can climb out of the base
  // folder.
  if (auto walked = resolve_checked_path(fs, stack, path_components(value), request.deadline);
      !walked) {
    return std::unexpected(walked.error());
  }
  if (stack.empty()) return data_dir_failure(Kind::UntrustedPath, Stage::S3);
  return stack.back();
}

}  // namespace

std::optional<fs::path> explicit_home_value(const DataDirRequest& request) {
  if (!request.explicit_home || request.explicit_home->empty()) return std::nullopt;
  return fs::path(*request.explicit_home);
}

// Only a given value is validated; the fallback name is joined to base_dir as it is.
std::expected<fs::path, DataDirError> explicit_data_dir(const DataDirRequest& request) {
  const auto value = explicit_home_value(request);
  if (!value) return request.base_dir / "ostrel-data";
  auto checked = validated(*value);
  if (!checked) return checked;
  if (is_absolute(*checked)) return checked;
  return request.base_dir / *checked;
}

std::expected<fs::path, DataDirError> coordinate_explicit_path(const DataDirRequest& request,
                                                               DataDirFs& fs) {
  const auto value = explicit_home_value(request);
  if (!value || !request.layout) return explicit_data_dir(request);
  const DataDirLayout& layout = *request.layout;
  if (auto checked = validated(*value); !checked) return checked;

  std::vector<PathComponent> components;
  // A relative value is compared as if written after base_dir: "/home/u" and "x/./y" give home, u,
  // x, y.
  if (!is_absolute(*value)) components = path_components(request.base_dir);
  std::ranges::copy(path_components(*value), std::back_inserter(components));
  // With ".." in it the text does not settle which folder is meant, so such a path goes straight
  // to the walk.
  if (!has_parent_step(components)) {
    if (components == path_components(layout.new_dir)) {
      return coordinate_explicit_new(request, fs, layout);
    }
    if (components == path_components(layout.legacy)) {
      return data_dir_failure(Kind::ExplicitLegacyRefused, Stage::S0);
    }
  }

  std::uint8_t steps = 0;
  // Kept in a local variable so that the lock lasts through the walk and the comparisons after it.
  auto lock = open_coordination(request, fs, layout, steps);
  if (!lock) return std::unexpected(lock.error());
  auto folder = walk_explicit(request, fs, *value);
  if (!folder) return folder;
  // Catches spellings the text comparison left open, such as "/a/b/../c" when "/a/c" is a default
  // folder. They are refused rather than sent to coordinate_explicit_new.
  if (same_folder(*folder, layout.new_dir) || same_folder(*folder, layout.legacy)) {
    return data_dir_failure(Kind::UnsupportedAlias, Stage::S3, steps);
  }
  // A folder elsewhere that bears one of the product's own names is refused too, since it is
  // neither of the known default folders.
  if (names_product_folder(*folder))
    return data_dir_failure(Kind::UnclassifiedProductPath, Stage::S3, steps);
  return folder;
}

// Changes `stack` in place; after a failure it still holds the folders entered up to that point.
std::expected<void, DataDirError> resolve_checked_path(DataDirFs& fs, std::vector<fs::path>& stack,
                                                       const std::vector<PathComponent>& names,
                                                       Deadline deadline) {
  for (const PathComponent& component : names) {
    if (component.parent) {
      // The root must stay on the stack, so ".." at "/" is an error here, although the system
      // itself would stay at "/".
      if (stack.size() < 2) return data_dir_failure(Kind::UntrustedPath, Stage::S3);
      stack.pop_back();
      continue;
    }
    if (deadline_passed(deadline)) return data_dir_failure(Kind::ParentBudgetExhausted, Stage::S2);
    if (stack.empty()) return data_dir_failure(Kind::UntrustedPath, Stage::S3);
    auto checked = fs.open_checked_dir(stack.back(), component.name);
    // A missing folder ends the walk like one that fails its checks; unlike ensure_dir_chain, this
    // walk creates nothing.
    if (!checked) return data_dir_failure(Kind::UntrustedPath, Stage::S3, 0, checked.error());
    stack.push_back(std::move(*checked));
  }
  return {};
}

// The order matters: take the lock, claim the phase, look for a legacy folder, make sure the new
// folder exists, and only then commit. What is found on disk is judged by whether an earlier run
// had committed.
std::expected<fs::path, DataDirError> coordinate_explicit_new(const DataDirRequest& request,
                                                              DataDirFs& fs,
                                                              const DataDirLayout& layout) {
  std::uint8_t steps = 0;
  auto lock = open_coordination(request, fs, layout, steps);
  if (!lock) return std::unexpected(lock.error());
  auto phase = claim_coordination_phase(*lock, request.deadline);
  if (!phase) return std::unexpected(phase.error());
  const bool committed = *phase == CoordinationPhase::kCommitted;

  // Even a legacy folder that could be moved stops the start here. Before the commit it counts as
  // refused, after it as having come back.
  if (fs.stat_path(layout.legacy)) {
    return data_dir_failure(
        committed ? Kind::ExternalLegacyReappeared : Kind::ExplicitLegacyRefused, Stage::S3, steps);
  }
  // After a commit the folder must already be there. It is not created again, because an empty
  // replacement would hide the loss of the data.
  if (committed) {
    auto status = fs.stat_path(layout.new_dir);
    if (!status)
      return data_dir_failure(Kind::CommittedNewMissing, Stage::S3, steps, status.error());
    if (!S_ISDIR(status->st_mode))
      return data_dir_failure(Kind::CommittedNewMissing, Stage::S3, steps);
    return layout.new_dir;
  }
  auto state = inspect_dir_entry(fs, layout.new_dir, Stage::S3);
  if (!state) return std::unexpected(state.error());
  // An existing folder is accepted whether empty or filled; only a missing one is created.
  if (*state == DirState::kMissing) {
    if (auto created = create_new_root(request.deadline, fs, layout.new_dir, steps); !created) {
      return std::unexpected(created.error());
    }
  }
  // Comes last because later runs take a commit as proof that the folder exists; committing first
  // and then failing to create it would lead them to CommittedNewMissing.
  if (auto done = commit_coordination_phase(*lock, request.deadline, steps); !done) {
    return std::unexpected(done.error());
  }
  return layout.new_dir;
}

}  // namespace datadir
