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

bool acquire_instance_lock(const fs::path& data_dir, std::string_view role) {
  if (auto run = ensure_run_dir(data_dir); !run) {
    fatal_start_alert((data_dir / "run").string() + ":" + run.error());
    return false;
  }
  auto path = instance_lock_path(data_dir, role);
  if (!path) {
    fatal_start_alert(path.error());
    return false;
  }
  const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int error = errno;
    fatal_start_alert(path->string() + ":" + platform::OsError::from_errno(error).text());
    return false;
  }
  const Probe probe = try_lock(fd);
  switch (probe.outcome) {
    case Probe::taken: {
      std::lock_guard guard(held_locks_mutex);
      held_locks.push_back(fd);
      return true;
    }
    case Probe::busy:
      ::close(fd);
      return false;
    case Probe::failed:
      ::close(fd);
      fatal_start_alert(path->string() + ":" + platform::OsError::from_errno(probe.error).text());
      return false;
  }
  return false;
}

void release_instance_locks() {
  std::lock_guard guard(held_locks_mutex);
  for (const int fd : held_locks) ::close(fd);
  held_locks.clear();
}

bool instance_lock_held(const fs::path& data_dir, std::string_view role) {
  auto path = instance_lock_path(data_dir, role);
  if (!path) return false;
  const int fd = ::open(path->c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const Probe probe = try_lock(fd);
  if (probe.outcome == Probe::taken) ::flock(fd, LOCK_UN);
  ::close(fd);
  return probe.outcome == Probe::busy;
}

}  // namespace ipc
