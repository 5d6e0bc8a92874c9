/*
 * Opens files, folders, web links and settings panes by running the platform's open tool with a
 * single argument. Each public function checks or shapes its target first; start_open then spawns
 * the tool and hands the child to reap_in_background, so the caller does not wait for it to end. A
 * failed start travels back as an OpenError, which open_website and open_privacy_settings write to
 * the log.
 */
#include "sys/open.hpp"

#include <filesystem>

#include "base/link_check.hpp"
#include "platform/tool_paths.hpp"
#include "product.hpp"
#include "sys/child.hpp"
#include "sys/log.hpp"

namespace sys {
namespace {
std::expected<void, OpenError> start_open(std::string argument) {
  SpawnOptions options;
  options.program = platform::tool_path(platform::Tool::open);
  options.args = {std::move(argument)};
  auto child = spawn(options);
  if (!child) return std::unexpected(OpenError{child.error(), child.error().message()});
  reap_in_background(std::move(*child));
  return {};
}
}  // namespace

std::expected<void, OpenError> open_in_system(std::string_view target) {
  // "./" keeps a target that begins with "-" from being read as an option.
  std::string argument(target);
  if (argument.starts_with('-')) argument.insert(0, "./");
  return start_open(std::move(argument));
}

std::expected<void, OpenError> open_folder(std::string_view path) {
  std::error_code error;
  if (!std::filesystem::is_directory(path, error)) {
    // A plain file yields false without an error, so a code is filled in here; a failed lookup
    // keeps its own.
    if (!error) error = std::make_error_code(std::errc::not_a_directory);
    return std::unexpected(OpenError{error, error.message()});
  }
  return open_in_system(path);
}

std::expected<void, OpenError> open_https_url(std::string_view url) {
  auto link = text::safe_link(url);
  if (!link) {
    return std::unexpected(
        OpenError{std::make_error_code(std::errc::invalid_argument), "不是安全的 https 网址"});
  }
  // Opens the link that safe_link returned, not the text that was passed in.
  return start_open(std::move(*link));
}

void open_website() {
  if (auto opened = open_https_url(product::kWebsite); !opened) {
    desktop_log("打开官网失败:" + opened.error().text);
  }
}

std::expected<void, std::string> open_privacy_settings(bool accessibility) {
  std::string address = "x-apple.systempreferences:com.apple.preference.security?";
  address += accessibility ? "Privacy_Accessibility" : "Privacy_ScreenCapture";
  // Calls start_open directly, because this address is not https and is built from fixed parts
  // only.
  if (auto opened = start_open(std::move(address)); !opened) {
    desktop_log("打开系统设置失败:" + opened.error().text);
    return std::unexpected("无法打开系统设置，请手动打开「系统设置 › 隐私与安全性」。");
  }
  return {};
}

}  // namespace sys
