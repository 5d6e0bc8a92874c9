/*
 * Gives an exception that nobody caught a logged and visible end. install_ui_panic_hook stores the
 * data directory and registers on_terminate; when the runtime terminates, on_terminate reads the
 * message of the active exception, hands it to ui_panic_hook and then chains to the handler that
 * was there before. The directory and the earlier handler are process-wide, so installation has to
 * come before the crash it should cover.
 */
#include "ui/shell/crash_hook.hpp"

#include <exception>
#include <utility>

#include "macos/ipc/command_server.hpp"
#include "macos/ipc/instance_lock.hpp"
#include "macos/ipc/instance_role.hpp"
#include "sys/alert.hpp"
#include "sys/log.hpp"

namespace halvane::ui::shell {
namespace {

std::filesystem::path& hook_data_dir() {
  static std::filesystem::path dir;
  return dir;
}

std::terminate_handler previous_handler = nullptr;

// With no active exception, or one not derived from std::exception, the generic text at the end is
// used.
std::string uncaught_message() {
  if (const std::exception_ptr error = std::current_exception()) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      return e.what();
    } catch (...) {
    }
  }
  return "未知错误";
}

[[noreturn]] void on_terminate() {
  ui_panic_hook(uncaught_message(), std::nullopt);
  if (previous_handler) previous_handler();
  // Reached when there was no earlier handler or it returned; a [[noreturn]] function must not
  // return.
  std::abort();
}

}  // namespace

std::string crash_log_line(std::string_view message, const std::optional<CrashSite>& site) {
  std::string line = "界面进程崩溃:" + std::string(message);
  if (site) line += " (" + site->file + ":" + std::to_string(site->line) + ")";
  return line;
}

std::string crash_alert_text(std::string_view message) {
  if (message.find("DirectX") != std::string_view::npos) {
    return "Halvane 的窗口无法显示：这台电脑的显示组件没能启动。\n\n远程访问不受影响，AI "
           "助手仍然可以正常使用。\n\n可以试试：更新显卡驱动，然后从托盘重新打开窗口。";
  }
  return "Halvane 的窗口意外关闭了。\n\n远程访问不受影响，可以从菜单栏图标重新打开窗口。";
}

void ui_panic_hook(std::string_view message, const std::optional<CrashSite>& site) {
  sys::desktop_log(crash_log_line(message, site));
  // Socket and locks go before the alert, which blocks until it is dismissed; a new window need
  // not wait for that.
  ipc::remove_command_socket(hook_data_dir(), ipc::kUiRole);
  ipc::release_instance_locks();
  sys::show_alert("Halvane", crash_alert_text(message));
}

void install_ui_panic_hook(std::filesystem::path data_dir) {
  hook_data_dir() = std::move(data_dir);
  previous_handler = std::set_terminate(on_terminate);
}

}  // namespace halvane::ui::shell
