#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/state/prefs.hpp"

namespace halvane::ui::state {

// `desktop-ui.json`. A save goes to a temporary file beside it that is renamed into place, so
// an interrupted write never leaves a truncated file behind. Failures are silent: the caller
// keeps its record in memory and the next save writes it whole.
class PrefsFile {
 public:
  // The write call used for the file's bytes; a seam for simulating a write that fails midway.
  using WriteFn = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

  explicit PrefsFile(std::filesystem::path path, WriteFn write = {});

  // The defaults when the file is missing, unreadable or invalid.
  Prefs load() const;
  void save(const Prefs& prefs) const;

  const std::filesystem::path& path() const { return path_; }

 private:
  bool write_all(int fd, std::string_view bytes) const;

  std::filesystem::path path_;
  WriteFn write_;
};

}  // namespace halvane::ui::state
