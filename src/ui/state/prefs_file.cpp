/*
 * Reads the preferences whole and replaces them whole. Loading falls back to the defaults when
 * either the read or the parse fails. Saving writes and syncs a sibling file ending in .tmp, then
 * renames it over the real path, so the old content stays until the new is complete.
 */
#include "ui/state/prefs_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "sys/log.hpp"
#include "sys/regular_file.hpp"

namespace halvane::ui::state {

PrefsFile::PrefsFile(std::filesystem::path path, WriteFn write)
    : path_(std::move(path)), write_(write ? std::move(write) : WriteFn(::write)) {}

Prefs PrefsFile::load() const {
  const auto text = sys::read_regular_file(path_, Prefs::kFileLimit);
  if (!text) {
    // A missing file is normal before the first save, so it is not logged.
    if (!text.error().is_not_found()) {
      sys::desktop_log("界面设置文件不可用，使用默认设置：" + path_.string() + "：" +
                       text.error().text());
    }
    return {};
  }
  return Prefs::deserialize(*text).value_or(Prefs{});
}

void PrefsFile::save(const Prefs& prefs) const {
  const std::string bytes = prefs.serialize();
  std::filesystem::path temp = path_;
  temp += ".tmp";
  // Whatever sits at the temporary name is a leftover of ours or planted: it goes.
  ::unlink(temp.c_str());
  auto file = sys::open_regular_file(temp, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (!file) {
    sys::desktop_log("界面设置无法保存：" + temp.string() + "：" + file.error().text());
    return;
  }
  // Synced before the rename, so the final name does not point at data still unwritten.
  const bool written = write_all(file->fd(), bytes) && ::fsync(file->fd()) == 0;
  const bool closed = ::close(file->release()) == 0;
  if (!written || !closed || ::rename(temp.c_str(), path_.c_str()) != 0) {
    ::unlink(temp.c_str());
  }
}

bool PrefsFile::write_all(int fd, std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t n = write_(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, since retrying without progress could loop forever.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace halvane::ui::state
