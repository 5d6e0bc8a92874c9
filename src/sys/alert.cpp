#include "sys/alert.hpp"

#include <string>
#include <vector>

#include "platform/tool_paths.hpp"
#include "sys/child.hpp"

namespace sys {
namespace {
// The title and the text travel after "--" as the script's argv, never inside the script, so
// they need no quoting.
std::vector<std::string> alert_arguments(std::string_view title, std::string_view text) {
  return {"-e",
          "on run argv",
          "-e",
          "display dialog (item 2 of argv) with title (item 1 of argv) buttons {\"好\"} default "
          "button 1 with icon stop giving up after 120",
          "-e",
          "end run",
          "--",
          std::string(title),
          std::string(text)};
}
}  // namespace

void show_alert(std::string_view title, std::string_view text) {
  SpawnOptions options;
  options.program = platform::tool_path(platform::Tool::osascript);
  options.args = alert_arguments(title, text);
  options.in = Stdio::inherit;
  if (auto child = spawn(options)) (void)child->wait();
}

}  // namespace sys
