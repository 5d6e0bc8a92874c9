// One executable, two roles: the host (menu-bar icon, core supervision) and, with "--ui", the
// window.
#include <span>

#include "macos/host/run_main.hpp"
#include "ui/shell/ui_process.hpp"

int main(int argc, char** argv) {
  return halvane::host::run_main(std::span<const char* const>(argv, static_cast<std::size_t>(argc)),
                                 halvane::ui::shell::run_ui_process);
}
