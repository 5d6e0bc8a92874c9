/*
 * Decides when the login entry is written, removed, re-enabled or left alone. Two states count
 * together: the property list on disk and the service manager's own disabled mark, which is read
 * through launchctl. Switching on writes the file before it looks at the mark; the refresh at
 * start touches the file alone and leaves the mark as it is.
 */
#include "autostart/login_item.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include "autostart/launch_agent.hpp"
#include "autostart/login_item_launchctl.hpp"
#include "base/utf8_lossy.hpp"
#include "datadir/home_files.hpp"
#include "platform/executable_path.hpp"
#include "product.hpp"
#include "sys/log.hpp"

namespace autostart {
namespace {

// Nothing for an unreadable file and also for one that is not UTF-8, so the refresh leaves such a
// file as it found it.
std::optional<std::string> read_utf8_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad() || !text::is_valid_utf8(bytes)) return std::nullopt;
  return bytes;
}

}  // namespace

bool is_disk_image_or_translocated(const std::filesystem::path& path) {
  auto part = path.begin();
  // Compares whole path components, so "/Volumes/App" matches while "/VolumesOld/App" does not.
  // Each end check guards the dereference after it.
  const bool under_volumes =
      part != path.end() && *part == "/" && ++part != path.end() && *part == "Volumes";
  return under_volumes || path.native().find("/AppTranslocation/") != std::string::npos;
}

bool lists_job_as_disabled(std::string_view output) {
  // With the quotes included, a longer identifier that merely contains ours does not match. Name
  // and "=> disabled" must stand on the same line.
  const std::string quoted = "\"" + std::string(product::kClientIdentifier) + "\"";
  while (!output.empty()) {
    const auto end = output.find('\n');
    auto line = output.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find(quoted) != std::string_view::npos &&
        line.find("=> disabled") != std::string_view::npos) {
      return true;
    }
    if (end == std::string_view::npos) break;
    output.remove_prefix(end + 1);
  }
  return false;
}

bool launch_agent_is_disabled() {
  const auto output = run_launchctl("print-disabled", launchctl_user_domain(), true);
  return output && lists_job_as_disabled(*output);
}

bool launch_at_login_enabled() {
  const auto path = launch_agent_plist_path();
  std::error_code error;
  // Checked first, so launchctl is not run when there is no file.
  if (!path || !std::filesystem::is_regular_file(*path, error)) return false;
  return !launch_agent_is_disabled();
}

std::expected<void, std::string> set_launch_at_login(bool on, const std::filesystem::path& exe) {
  if (on) {
    // A path on a disk image is gone once the image is ejected, and the login entry would then
    // point at nothing.
    if (is_disk_image_or_translocated(exe)) {
      return std::unexpected(
          "请先把 Halvane 拖进「应用程序」文件夹,从那里打开后再开启登录时自动启动");
    }
    if (auto written = write_launch_agent(exe); !written) return written;
    // The mark outlives the file, so a new file alone would not start the job. The result of
    // "enable" is dropped: the call reports success once the file is written.
    if (launch_agent_is_disabled()) {
      (void)run_launchctl(
          "enable", launchctl_user_domain() + "/" + std::string(product::kClientIdentifier), false);
    }
    return {};
  }
  const auto path = launch_agent_plist_path();
  if (!path) return {};
  std::error_code error;
  std::filesystem::remove(*path, error);
  // A file that is already gone counts as switched off.
  if (error && error != std::errc::no_such_file_or_directory) {
    sys::desktop_log("关闭开机自启失败:" + error.message());
    return std::unexpected("关闭登录时自动启动没有成功，请稍后重试。");
  }
  return {};
}

std::expected<void, std::string> set_launch_at_login(bool on) {
  return set_launch_at_login(on, platform::current_exe_path());
}

void refresh_launch_agent(const std::filesystem::path& exe) {
  if (!datadir::core_beside(exe)) return;
  if (is_disk_image_or_translocated(exe)) {
    sys::desktop_log("当前从磁盘映像或隔离位置运行,不改写开机自启项");
    return;
  }
  const auto path = launch_agent_plist_path();
  if (!path) return;
  const auto current = read_utf8_file(*path);
  // Stops when there is no readable file, which keeps a user's "off" in force, and when the text
  // already matches, which avoids a needless write.
  if (!current || *current == launch_agent_plist_text(exe)) return;
  if (auto written = write_launch_agent(exe); !written) sys::desktop_log(written.error());
}

void refresh_launch_agent() { refresh_launch_agent(platform::current_exe_path()); }

}  // namespace autostart
