#include "sys/log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <system_error>

#include "datadir/guard.hpp"
#include "sys/regular_file.hpp"

namespace sys {
namespace {
std::string log_line(std::string_view message) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::string line(stamp, length);
  line += " [" + std::to_string(::getpid()) + "] ";
  line += message;
  line += '\n';
  return line;
}

// One write call for the whole line: with O_APPEND, lines of other processes never land inside
// it. Short writes only happen on a full disk or a signal; the rest is written after them.
void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}
}  // namespace

void desktop_log(std::string_view message) {
  const auto logs = datadir::require_data_home().data_dir / "logs";
  std::error_code ignored;
  if (std::filesystem::create_directories(logs, ignored)) ::chmod(logs.c_str(), 0700);
  const auto file = logs / "desktop.log";
  struct stat info {};
  if (::lstat(file.c_str(), &info) == 0 && info.st_size > kLogSizeLimit) ::unlink(file.c_str());
  bool replaced = false;
  const auto opened =
      open_or_replace_regular_file(file, O_WRONLY | O_APPEND | O_CREAT, 0600, replaced);
  if (!opened) return;
  if (replaced) write_all(opened->fd(), log_line("日志文件不是普通文件，已换成新文件"));
  write_all(opened->fd(), log_line(message));
}

}  // namespace sys
