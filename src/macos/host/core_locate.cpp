/*
 * Finds the core program in two steps. locate_core_exe takes the first hit among the host's own
 * folder, OSTREL_CORE and a development checkout, and falls back to the bare file name.
 * resolve_core_program then looks a bare name up in the given PATH and passes a path with a folder
 * through unchecked.
 */
#include "macos/host/core_locate.hpp"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <ranges>
#include <string>
#include <system_error>

#include "base/utf8_lossy.hpp"
#include "datadir/home_files.hpp"
#include "platform/executable_path.hpp"
#include "product.hpp"

namespace halvane::host {
namespace {
namespace fs = std::filesystem;

// The error_code overload turns a missing or unreadable path into false instead of an exception.
bool is_file(const fs::path& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

std::optional<fs::path> core_from_environment() {
  const char* value = std::getenv("OSTREL_CORE");
  // Whether the file exists is not checked here, so a wrong value shows up later as a failed
  // launch.
  if (value == nullptr || *value == '\0' || !text::is_valid_utf8(value)) return std::nullopt;
  return fs::path(value);
}

// A development checkout lays its desktop build out as <root>/apps/desktop/target/<profile>/<exe>
// and builds the core into <root>/target/<profile>, the profile of this executable first.
constexpr std::string_view kDesktopFolder = "desktop";
constexpr std::string_view kBuildManifest = "CMakeLists.txt";
constexpr std::string_view kCoreSourceFolder = "core";

// Only an absolute executable path leads there: a relative one would depend on the current folder.
std::optional<fs::path> core_in_checkout(const fs::path& exe) {
  if (!exe.is_absolute()) return std::nullopt;
  std::array<fs::path, 6> chain{exe};
  // For /r/apps/desktop/target/debug/host, chain[1] is the profile folder, chain[2] target,
  // chain[4] apps and chain[5] /r. The parent of "/" is "/" again, so a short path just fails the
  // name tests.
  for (std::size_t i = 1; i < chain.size(); ++i) chain[i] = chain[i - 1].parent_path();
  const fs::path& root = chain[5];
  if (chain[2].filename() != "target" || chain[3].filename() != kDesktopFolder ||
      chain[4].filename() != "apps" || !is_file(root / kBuildManifest)) {
    return std::nullopt;
  }
  std::error_code ignored;
  if (!fs::is_directory(root / kCoreSourceFolder, ignored)) return std::nullopt;
  // A profile folder of another name counts as debug; the other profile's build serves as
  // fallback.
  const bool release = chain[1].filename() == "release";
  for (const char* profile :
       release ? std::array{"release", "debug"} : std::array{"debug", "release"}) {
    const fs::path candidate = root / "target" / profile / product::kCoreExecutable;
    if (is_file(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

fs::path locate_core_exe() { return locate_core_exe(platform::current_exe_path()); }

fs::path locate_core_exe(const fs::path& exe) {
  if (datadir::core_beside(exe)) return exe.parent_path() / product::kCoreExecutable;
  if (auto from_environment = core_from_environment()) return *from_environment;
  if (auto built = core_in_checkout(exe)) return *built;
  return fs::path(product::kCoreExecutable);
}

std::optional<fs::path> resolve_core_program(const fs::path& core, std::string_view path) {
  // A path equal to its own file name has no folder, and such a name alone is searched for.
  if (core != core.filename()) return core;
  for (const auto folder : std::views::split(path, ':')) {
    const fs::path dir(std::string_view(folder.begin(), folder.end()));
    // Empty and relative entries are skipped, since they would depend on the current folder.
    if (!dir.is_absolute()) continue;
    const fs::path candidate = dir / core;
    if (is_file(candidate) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

}  // namespace halvane::host
