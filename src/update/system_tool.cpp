/*
 * Runs command-line tools as child processes and reduces the outcome to what the updater needs: a
 * yes or no, a trimmed value, or nothing for a detach. The work goes through run_captured, which
 * pipes both output streams and passes the arguments as separate strings, so spaces in paths need
 * no quoting.
 */
#include "update/system_tool.hpp"

#include <system_error>

#include "base/unicode.hpp"
#include "base/utf8_lossy.hpp"
#include "platform/tool_paths.hpp"
#include "sys/child.hpp"
#include "sys/log.hpp"

namespace fs = std::filesystem;

namespace update {
namespace {
// A tool that ran but failed is still a value here, so callers must look at its status too.
std::expected<sys::Captured, std::error_code> run_captured(const fs::path& program,
                                                           const std::vector<std::string>& args) {
  sys::SpawnOptions options;
  options.program = program;
  options.args = args;
  options.out = sys::Stdio::pipe;
  options.err = sys::Stdio::pipe;
  auto child = sys::spawn(options);
  if (!child) return std::unexpected(child.error());
  return child->communicate();
}

// A nonzero signal takes precedence over the exit code: signal 9 reads "signal 9", exit code 1
// reads "1".
std::string status_text(const sys::ExitStatus& status) {
  return status.signal != 0 ? "signal " + std::to_string(status.signal)
                            : std::to_string(status.code);
}
}  // namespace

bool run_system_tool(const fs::path& program, const std::vector<std::string>& args) {
  const auto ran = run_captured(program, args);
  if (!ran) {
    sys::desktop_log("更新:无法运行 " + program.string() + ":" + ran.error().message());
    return false;
  }
  if (!ran->status.success()) {
    sys::desktop_log("更新:" + program.string() + " 失败(" + status_text(ran->status) +
                     "):" + std::string(text::trim_white_space(text::utf8_lossy(ran->err))));
    return false;
  }
  return true;
}

// Unlike run_system_tool this logs nothing on failure. A key that is present but blank gives an
// empty string rather than none, so callers test for both.
std::optional<std::string> read_plist_value(const fs::path& plist, const std::string& key) {
  const auto ran = run_captured(platform::tool_path(platform::Tool::plist_buddy),
                                {"-c", "Print :" + key, plist.string()});
  if (!ran || !ran->status.success()) return std::nullopt;
  return std::string(text::trim_white_space(text::utf8_lossy(ran->out)));
}

void detach_disk_image(const fs::path& mount_point) {
  // The result is ignored: when nothing is mounted the detach fails and is logged, and the folder
  // is still tried below.
  run_system_tool(platform::tool_path(platform::Tool::hdiutil),
                  {"detach", "-force", mount_point.string()});
  std::error_code ignored;
  fs::remove(mount_point, ignored);  // only an empty folder goes
}

}  // namespace update
