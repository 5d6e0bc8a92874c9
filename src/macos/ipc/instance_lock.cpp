/*
 * Takes an exclusive, non-blocking flock per role on a file in the run folder and keeps its
 * descriptor open, since the lock lasts as long as that. The descriptors sit in one mutex-guarded
 * list, which release_instance_locks empties. try_lock serves both taking a lock and merely asking
 * whether it is held.
 */
#include "macos/ipc/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "macos/ipc/run_paths.hpp"
#include "platform/os_error.hpp"
#include "sys/alert.hpp"
#include "sys/log.hpp"
#include "sys/regular_file.hpp"

namespace fs = std::filesystem;

namespace ipc {
namespace {
std::mutex held_locks_mutex;
// Descriptors of the locks this process holds. Only a crash closes them early; otherwise the system
// releases the locks when the process ends, however it ends.
std::vector<int> held_locks;

struct Probe {
  enum { taken, busy, failed } outcome;
  int error = 0;
};

// Does not wait: a lock held through another open of the file comes back as busy, and only the
// failed outcome carries an errno value.
Probe try_lock(int fd) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return {Probe::taken};
  if (errno == EWOULDBLOCK) return {Probe::busy};
  return {Probe::failed, errno};
}
}  // namespace

void fatal_start_alert(std::string_view detail) {
  const std::string text =
      "无法创建运行目录或实例锁:" + std::string(detail) + "。请检查数据目录的权限。";
  sys::desktop_log(text);
  std::cerr << text << '\n';
  sys::show_alert("Halvane",
                  "Halvane 没能启动：无法保存运行所需的文件。请检查用户文件夹的权限后重试。");
}

LockOutcome take_instance_lock(const fs::path& data_dir, std::string_view role) {
  // instance_lock_path only composes a name, so the folder has to exist before the lock file is
  // opened.
  if (auto run = ensure_run_dir(data_dir); !run) {
    fatal_start_alert((data_dir / "run").string() + ":" + run.error());
    return LockOutcome::failed;
  }
  auto path = instance_lock_path(data_dir, role);
  if (!path) {
    fatal_start_alert(path.error());
    return LockOutcome::failed;
  }
  bool replaced = false;
  auto opened = sys::open_or_replace_regular_file(*path, O_WRONLY | O_CREAT, 0600, replaced);
  // Logged before the result is checked, so a replacement is reported even if opening failed.
  if (replaced) sys::desktop_log("实例锁不是普通文件，已换成新文件:" + path->string());
  if (!opened) {
    fatal_start_alert(path->string() + ":" + opened.error().text());
    return LockOutcome::failed;
  }
  // From here no owner closes the descriptor: the taken branch stores it, the other two close it.
  const int fd = opened->release();
  const Probe probe = try_lock(fd);
  switch (probe.outcome) {
    case Probe::taken: {
      std::lock_guard guard(held_locks_mutex);
      held_locks.push_back(fd);
      return LockOutcome::taken;
    }
    case Probe::busy:
      ::close(fd);
      return LockOutcome::held_elsewhere;
    case Probe::failed:
      ::close(fd);
      fatal_start_alert(path->string() + ":" + platform::OsError::from_errno(probe.error).text());
      return LockOutcome::failed;
  }
  return LockOutcome::failed;
}

bool acquire_instance_lock(const fs::path& data_dir, std::string_view role) {
  return take_instance_lock(data_dir, role) == LockOutcome::taken;
}

void release_instance_locks() {
  std::lock_guard guard(held_locks_mutex);
  for (const int fd : held_locks) ::close(fd);
  // Emptied so that a second call cannot close numbers the system has since given to other files.
  held_locks.clear();
}

bool instance_lock_held(const fs::path& data_dir, std::string_view role) {
  auto path = instance_lock_path(data_dir, role);
  if (!path) return false;
  const auto opened = sys::open_regular_file(*path, O_WRONLY);
  if (!opened) return false;
  // This is a fresh open of the file, so a lock taken by this same process also shows as busy.
  const Probe probe = try_lock(opened->fd());
  if (probe.outcome == Probe::taken) ::flock(opened->fd(), LOCK_UN);
  return probe.outcome == Probe::busy;
}

}  // namespace ipc
