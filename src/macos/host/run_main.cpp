/*
 * Picks the role, makes sure the data home is usable, then runs that role's main routine and
 * returns its status. The data home comes before either role, so a failure there stops both alike.
 */
#include "macos/host/run_main.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "datadir/guard.hpp"
#include "macos/host/host_process.hpp"
#include "macos/host/role_choice.hpp"
#include "product.hpp"
#include "sys/alert.hpp"

namespace halvane::host {
namespace {
constexpr std::string_view kDataHomeFailedDialog =
    "Halvane 的数据位置无法准备,启动已停止。请完全退出 Halvane "
    "后重新打开;若再次出现,请重启电脑后"
    "再试。";

[[noreturn]] void stop_for_data_home(const std::string& reason) {
  const std::string line = reason + "\n";
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
  sys::show_alert(product::kAppName, kDataHomeFailedDialog);
  std::exit(product::kExitDataHomeUnavailable);
}
}  // namespace

int run_main(std::span<const char* const> argv, int (*run_ui_process)()) {
  // Drops the program name; subspan(1) on an empty span would be undefined, so an empty one is
  // passed as it is.
  const RoleChoice role = choose_role(argv.empty() ? argv : argv.subspan(1));
  const auto& data_home = datadir::force_data_home();
  if (!data_home) stop_for_data_home(data_home.error());
  // Testing `ui` first is what makes "--ui" win; `minimized` is then unused.
  return role.ui ? run_ui_process() : run_host_process(role.minimized);
}

}  // namespace halvane::host
