#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "datadir/data_dir_request.hpp"
#include "support/scoped_cwd.hpp"
#include "support/scoped_env.hpp"

namespace datadir::testing {

inline constexpr uid_t kNobody = 65534;

void make_folder(const std::filesystem::path& path, mode_t mode);
void write_file(const std::filesystem::path& path, const std::string& content, mode_t mode = 0600);
std::string read_file(const std::filesystem::path& path);
mode_t mode_of(const std::filesystem::path& path);
void own(const std::filesystem::path& path, uid_t uid);

Deadline seconds_from_now(double seconds);

// Runs `body` in a forked child that has dropped to uid/gid 65534 with no supplementary groups
// (what `setpriv --reuid=65534 --regid=65534 --clear-groups` does) and returns its exit status.
int run_as_nobody(const std::function<int()>& body);

// The exit status and standard error of `body` run in a forked child.
struct ChildOutcome {
  int status = -1;
  std::string stderr_text;
};
ChildOutcome run_in_child(const std::function<int()>& body);

using test_support::ScopedEnv;

using test_support::ScopedCwd;

// A child process that holds an exclusive flock on `path` until `release` is called or the
// holder goes.
class LockHolder {
 public:
  explicit LockHolder(const std::filesystem::path& path);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  void release();

 private:
  pid_t pid_ = -1;
  int release_pipe_ = -1;
};

}  // namespace datadir::testing
