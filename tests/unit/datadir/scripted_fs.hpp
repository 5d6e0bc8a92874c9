/*
 * Lets a test force chosen errors, lock outcomes and delays into code that works on the data
 * folder, while the rest of that code runs against real files. An override asks its own hook or
 * preset first and falls through to the base class when that is unset or a hook returns nullopt.
 * The fields are read at call time, so changing one midway affects the calls that follow.
 */
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "datadir/real_data_dir_fs.hpp"

namespace datadir::testing {

// The real layer with scripted failures: each hook, when set, may answer in place of the
// operating system for the paths it picks; everything else reaches the real file system.
class ScriptedFs : public RealDataDirFs {
 public:
  using PathHook = std::function<std::optional<OsError>(const std::filesystem::path&)>;

  PathHook stat_error;
  PathHook checked_dir_error;  // receives the joined path
  PathHook lock_file_error;
  PathHook make_dir_error;
  // Sees both ends of the move, so a test can fail one rename out of several.
  std::function<std::optional<OsError>(const std::filesystem::path& from,
                                       const std::filesystem::path& to)>
      rename_error;
  // first_entry returns a plain FirstEntry with no error beside it, so the hook supplies the
  // complete answer.
  std::function<std::optional<FirstEntry>(const std::filesystem::path&)> first_entry_answer;
  // Taken from the front, one per attempt: with two entries, the third attempt reaches the real
  // lock.
  std::deque<std::expected<LockAttempt, OsError>> lock_answers;  // used before the real lock
  // Runs on scripted attempts as well as real ones.
  std::function<void()> before_lock;
  std::optional<OsError> sync_error;
  // Unset asks the real layer; false and true are both scripted answers.
  std::optional<bool> names_file;
  std::vector<std::chrono::nanoseconds> sleeps;

  std::expected<FileStatus, OsError> stat_path(const std::filesystem::path& path) override {
    if (auto error = answer(stat_error, path)) return std::unexpected(*error);
    return RealDataDirFs::stat_path(path);
  }
  std::expected<std::filesystem::path, OsError> open_checked_dir(const std::filesystem::path& base,
                                                                 const std::string& name) override {
    if (auto error = answer(checked_dir_error, base / name)) return std::unexpected(*error);
    return RealDataDirFs::open_checked_dir(base, name);
  }
  std::expected<OpenFile, OsError> open_checked_lock_file(
      const std::filesystem::path& path) override {
    if (auto error = answer(lock_file_error, path)) return std::unexpected(*error);
    return RealDataDirFs::open_checked_lock_file(path);
  }
  std::expected<void, OsError> make_dir(const std::filesystem::path& path) override {
    if (auto error = answer(make_dir_error, path)) return std::unexpected(*error);
    return RealDataDirFs::make_dir(path);
  }
  std::expected<void, OsError> rename_path(const std::filesystem::path& from,
                                           const std::filesystem::path& to) override {
    // Calling an empty std::function throws, so the hook is tested before use.
    if (rename_error) {
      if (auto error = rename_error(from, to)) return std::unexpected(*error);
    }
    return RealDataDirFs::rename_path(from, to);
  }
  FirstEntry first_entry(const std::filesystem::path& folder) override {
    if (first_entry_answer) {
      if (auto entry = first_entry_answer(folder)) return *entry;
    }
    return RealDataDirFs::first_entry(folder);
  }
  std::expected<LockAttempt, OsError> try_lock(const OpenFile& file) override {
    // Comes before the queue is looked at, so the hook may still add an answer for this very
    // attempt.
    if (before_lock) before_lock();
    if (!lock_answers.empty()) {
      // Copied out first, because pop_front destroys the element.
      auto next = lock_answers.front();
      lock_answers.pop_front();
      return next;
    }
    return RealDataDirFs::try_lock(file);
  }
  std::expected<void, OsError> sync_file(const OpenFile& file) override {
    if (sync_error) return std::unexpected(*sync_error);
    return RealDataDirFs::sync_file(file);
  }
  bool path_names_file(const OpenFile& file, const std::filesystem::path& path) override {
    // Tests whether an answer is set, not what it is; a scripted false is returned from here too.
    if (names_file) return *names_file;
    return RealDataDirFs::path_names_file(file, path);
  }
  void sleep_for(std::chrono::nanoseconds duration) override {
    // The wait is recorded and then really happens, so long pauses slow the test down.
    sleeps.push_back(duration);
    RealDataDirFs::sleep_for(duration);
  }

 private:
  // An unset hook counts as no error, which sends the caller on to the real layer.
  static std::optional<OsError> answer(const PathHook& hook, const std::filesystem::path& path) {
    return hook ? hook(path) : std::nullopt;
  }
};

}  // namespace datadir::testing
