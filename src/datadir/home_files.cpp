/*
 * Builds paths in the data home, reads the note left by a migration and looks for the core program
 * beside the executable. read_migration_marker loads the marker file and hands its text to
 * migration_note, which works on text alone. Both functions that need the data home get it through
 * the guard, so they must run after it has been resolved.
 */
#include "datadir/home_files.hpp"

#include <fstream>
#include <sstream>

#include "base/unicode.hpp"
#include "base/utf8_lossy.hpp"
#include "datadir/guard.hpp"
#include "datadir/legacy_migration.hpp"
#include "platform/executable_path.hpp"
#include "product.hpp"

namespace datadir {

std::filesystem::path ui_prefs_path() { return require_data_home().data_dir / "desktop-ui.json"; }

std::optional<std::string> migration_note(std::string_view marker,
                                          const std::filesystem::path& data_dir) {
  if (!text::is_valid_utf8(marker)) return std::nullopt;
  std::size_t at = 0;
  while (at < marker.size()) {
    // A last line without a newline ends at the end of the text; `at` then lies past the end and
    // the loop stops.
    const std::size_t end = std::min(marker.find('\n', at), marker.size());
    std::string_view line = marker.substr(at, end - at);
    at = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.starts_with("from=")) continue;
    const std::string_view from = text::trim_white_space(line.substr(5));
    // An empty first from= line ends the search; later ones are not tried.
    if (from.empty()) return std::nullopt;
    return "数据目录已迁移:" + std::string(from) + " → " + text::utf8_lossy(data_dir.native());
  }
  return std::nullopt;
}

std::optional<std::string> read_migration_marker() {
  const std::filesystem::path data_dir = require_data_home().data_dir;
  std::ifstream in(data_dir / kMigrationMarkerName, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return migration_note(content.str(), data_dir);
}

bool core_beside(const std::filesystem::path& exe) {
  if (!exe.has_parent_path()) return false;
  std::error_code ignored;
  // With the error code, a missing file or unreadable folder gives false instead of an exception.
  return std::filesystem::is_regular_file(exe.parent_path() / product::kCoreExecutable, ignored);
}

bool core_beside_exe() { return core_beside(platform::current_exe_path()); }

}  // namespace datadir
