#include "ui/state/prefs_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace halvane::ui::state {

PrefsFile::PrefsFile(std::filesystem::path path, WriteFn write)
    : path_(std::move(path)), write_(write ? std::move(write) : WriteFn(::write)) {}

Prefs PrefsFile::load() const {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return {};
  return Prefs::deserialize(text.str()).value_or(Prefs{});
}

void PrefsFile::save(const Prefs& prefs) const {
  const std::string bytes = prefs.serialize();
  std::filesystem::path temp = path_;
  temp += ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return;
  const bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temp.c_str(), path_.c_str()) != 0) {
    ::unlink(temp.c_str());
  }
}

bool PrefsFile::write_all(int fd, std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t n = write_(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace halvane::ui::state
