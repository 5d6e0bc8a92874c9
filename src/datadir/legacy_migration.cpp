/*
 * Decides whether the legacy data folder may be moved, moves it with one rename and leaves a
 * marker in it. classify_data_dirs accepts the pair of folders, legacy_dir_busy looks for signs of
 * use and legacy_busy_error turns its text into an error kind. migrate_legacy_dir does not ask
 * about use itself, so that question belongs before it. The marker is written after the rename,
 * because only then does the new folder exist.
 */
#include "datadir/legacy_migration.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "datadir/dir_chain.hpp"
#include "product.hpp"

namespace datadir {
namespace {

using Kind = DataDirErrorKind;
using Stage = DataDirStage;
namespace fs = std::filesystem;

// Folds only the ASCII letters, whatever the locale: "AbC" matches "aBc", while other bytes must
// be equal.
bool same_identifier(std::string_view name, std::string_view identifier) {
  if (name.size() != identifier.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(name[i]) != lower(identifier[i])) return false;
  }
  return true;
}

// legacy_busy_error recognises this reason by its opening words, so the two must change together.
std::string cannot_check(std::string_view name, int error) {
  return "无法检查 " + std::string(name) + ":" + OsError::from_errno(error).text();
}

// Older clients know nothing of the coordination lock; their own lock files show them running.
// Opened without following links and without blocking, so a planted FIFO or link cannot hold
// start-up past its deadline.
std::optional<std::string> lock_held(const fs::path& legacy, std::string_view name) {
  const OpenFile file(
      ::open((legacy / name).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (!file.is_open()) {
    // No lock file means that no client is holding this lock; a missing legacy folder gives the
    // same answer.
    if (errno == ENOENT) return std::nullopt;
    return cannot_check(name, errno);
  }
  // Trying to take the lock is the test. It does not wait, and a lock that was free is given back
  // at once.
  if (::flock(file.fd(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      return std::string(name) + " 正被另一个进程持有(旧版客户端仍在运行)";
    }
    return cannot_check(name, errno);
  }
  ::flock(file.fd(), LOCK_UN);
  return std::nullopt;
}

}  // namespace

std::expected<DataDirLayout, DataDirError> classify_data_dirs(const fs::path& legacy,
                                                              const fs::path& new_dir) {
  // The parents are compared as text, so the move is a rename within one folder. The names may
  // differ from the identifiers in case, and the layout keeps them as given.
  const bool classified = legacy.native().starts_with('/') && new_dir.native().starts_with('/') &&
                          same_identifier(legacy.filename().native(), product::kLegacyIdentifier) &&
                          same_identifier(new_dir.filename().native(), product::kDataIdentifier) &&
                          legacy.parent_path().native() == new_dir.parent_path().native();
  if (!classified) return data_dir_failure(Kind::InvalidLayout, Stage::S0);
  return DataDirLayout{new_dir.parent_path(), legacy, new_dir};
}

std::optional<std::string> legacy_dir_busy(const fs::path& legacy) {
  // Locks come before the engine records, so a client that is still running is reported as busy,
  // not as needing recovery.
  for (const std::string_view name : {"core.lock", "run/host.lock", "run/ui.lock"}) {
    if (auto reason = lock_held(legacy, name)) return reason;
  }
  struct stat status {};
  // The mere presence of the record counts, even as a dangling link; its content is not read.
  if (::lstat((legacy / "run" / "engine-pids.json").c_str(), &status) == 0) {
    return "run/engine-pids.json 里还有上次异常退出留下的引擎进程记录,先让 core 清理";
  }
  return std::nullopt;
}

// Works from the wording of legacy_dir_busy: "engine-pids" means recovery is needed, "无法检查" means
// a lock could not be examined, and other text means busy. A reason such as "无法检查 core.lock:…"
// gives LegacyInspect.
DataDirError legacy_busy_error(std::string_view reason, const fs::path&) {
  Kind kind = Kind::LegacyBusy;
  if (reason.find("engine-pids") != std::string_view::npos) {
    kind = Kind::LegacyRecoveryRequired;
  } else if (reason.find("无法检查") != std::string_view::npos) {
    kind = Kind::LegacyInspect;
  }
  return data_dir_error(kind, Stage::S3);
}

// Each change on disk has a deadline check before it, and `steps` records the change once it is
// done.
std::expected<void, DataDirError> migrate_legacy_dir(const DataDirRequest& request, DataDirFs& fs,
                                                     const DataDirLayout& layout,
                                                     std::uint8_t& steps) {
  auto state = inspect_dir_entry(fs, layout.new_dir, Stage::S4);
  if (!state) return std::unexpected(state.error());
  if (*state == DirState::kNotEmpty)
    return data_dir_failure(Kind::DirectoryConflict, Stage::S4, steps);
  if (*state == DirState::kEmpty) {
    if (deadline_passed(request.deadline)) {
      return data_dir_failure(Kind::ParentBudgetExhausted, Stage::S2, steps);
    }
    // rmdir fails on a folder with entries, so a file added since the inspection stops the
    // migration instead of being lost.
    if (::rmdir(layout.new_dir.c_str()) != 0) {
      return data_dir_failure(Kind::InspectNew, Stage::S4, steps, OsError::from_errno(errno));
    }
    steps |= step::kEmptyNewRemoved;
  }
  const fs::path parent = layout.new_dir.parent_path();
  // The comparison with new_dir covers "/", which is its own parent.
  if (!parent.empty() && parent != layout.new_dir && !fs.stat_path(parent)) {
    if (deadline_passed(request.deadline)) {
      return data_dir_failure(Kind::ParentBudgetExhausted, Stage::S2, steps);
    }
    if (auto chain = ensure_dir_chain(fs, parent, request.deadline, steps); !chain) {
      return std::unexpected(chain.error());
    }
    steps |= step::kNewParentsCreated;
  }
  if (deadline_passed(request.deadline))
    return data_dir_failure(Kind::ParentBudgetExhausted, Stage::S2, steps);

  auto renamed = fs.rename_path(layout.legacy, layout.new_dir);
  if (renamed) {
    // From here the data has moved, so the result of the marker write is dropped: reporting a
    // failure would make a finished move look undone.
    steps |= step::kLegacyRenamed;
    (void)write_migration_marker(layout.legacy, layout.new_dir);
    return {};
  }
  // If the legacy folder is gone and the new one exists although our rename failed, something else
  // changed them meanwhile. That gets its own kind; otherwise the rename error is passed on.
  if (!fs.stat_path(layout.legacy) && fs.stat_path(layout.new_dir)) {
    return data_dir_failure(Kind::DestinationChanged, Stage::S4, steps);
  }
  return data_dir_failure(Kind::CoordOpen, Stage::S4, steps, renamed.error());
}

std::string marker_time(std::chrono::system_clock::time_point now) {
  // Time 0 gives "19700101T000000Z": 16 characters and the closing NUL, which fit in the 20 bytes.
  const std::time_t seconds = std::max<std::time_t>(0, std::chrono::system_clock::to_time_t(now));
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  std::array<char, 20> text{};
  std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &utc);
  return text.data();
}

std::expected<void, OsError> write_migration_marker(const fs::path& legacy,
                                                    const fs::path& new_dir) {
  const fs::path marker = new_dir / kMigrationMarkerName;
  struct stat status {};
  if (::stat(marker.c_str(), &status) == 0) return {};  // an earlier marker is kept
  // migration_note later reads the from= line, so that key must stay at the start of its own line.
  const std::string content = "Halvane data directory migration\nfrom=" + legacy.native() +
                              "\nto=" + new_dir.native() +
                              "\nat=" + marker_time(std::chrono::system_clock::now()) +
                              "\nversion=" + std::string(product::kVersion) + "\n";
  const OpenFile file(::open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.is_open()) return std::unexpected(OsError::from_errno(errno));
  std::size_t written = 0;
  // write may take only part of the text: if 60 of 100 bytes go out, the next round starts at byte
  // 60 with 40 left. An interrupted call is repeated without moving on.
  while (written < content.size()) {
    const ssize_t n = ::write(file.fd(), content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(OsError::from_errno(errno));
    }
    written += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace datadir
