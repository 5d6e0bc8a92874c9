#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace halvane::ui::shell {

// Where a crash was raised, when the crash knows it.
struct CrashSite {
  std::string file;
  int line = 0;
};

// "界面进程崩溃:" with the message and, when known, " (file:line)".
std::string crash_log_line(std::string_view message, const std::optional<CrashSite>& site);

// The dialog text: a display-component failure gets its own advice.
std::string crash_alert_text(std::string_view message);

// Logs the crash, removes ui.sock, gives up the UI lock so the menu-bar icon can open a new
// window, shows the blocking dialog, then lets the previous handler end the process.
void ui_panic_hook(std::string_view message, const std::optional<CrashSite>& site);

// Installs the hook for exceptions nobody caught; the handler installed before is called last.
void install_ui_panic_hook(std::filesystem::path data_dir);

}  // namespace halvane::ui::shell
