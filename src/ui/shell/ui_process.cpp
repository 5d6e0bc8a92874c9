/*
 * Runs the UI process from its arguments to its exit. run_ui_process takes the instance lock first
 * and opens the command socket only when it holds it; run_application then owns Qt, the runtime,
 * the Store and the window until the event loop ends, and the socket is removed last. When another
 * instance holds the lock, the process passes on a "show" command and ends.
 */
#include "ui/shell/ui_process.hpp"

#include <QApplication>
#include <QScreen>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#ifdef __APPLE__
#include <crt_externs.h>
#else
#include <sys/prctl.h>
#endif

#include "datadir/guard.hpp"
#include "macos/ipc/command_client.hpp"
#include "macos/ipc/command_server.hpp"
#include "macos/ipc/instance_lock.hpp"
#include "macos/ipc/instance_role.hpp"
#include "sys/log.hpp"
#include "ui/runtime.hpp"
#include "ui/shell/app_menu.hpp"
#include "ui/shell/crash_hook.hpp"
#include "ui/shell/main_window.hpp"
#include "ui/shell/preview_mode.hpp"
#include "ui/shell/window_geometry.hpp"
#include "ui/state/app_store.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/style/pal.hpp"
#include "ui/widgets/accessibility.hpp"

namespace halvane::ui::shell {
namespace {

std::vector<std::string> process_arguments() {
  std::vector<std::string> arguments;
#ifdef __APPLE__
  for (int i = 0; i < *_NSGetArgc(); ++i) arguments.emplace_back((*_NSGetArgv())[i]);
#else
  // The arguments are separated by zero bytes, so getline splits on those; an empty argument is
  // kept, and the final zero adds no extra entry. If the file cannot be opened the list is empty.
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  for (std::string argument; std::getline(cmdline, argument, '\0');) {
    arguments.push_back(argument);
  }
#endif
  return arguments;
}

// A failure is only logged, and start-up goes on without the socket.
void start_ui_socket(const std::filesystem::path& data_dir) {
  if (auto started = ipc::start_ui_command_server(data_dir, ipc::kUiRole); !started) {
    sys::desktop_log("ui.sock 启动失败(托盘无法通知窗口前置):" + started.error());
  }
}

void set_process_name() {
#ifndef __APPLE__
  ::prctl(PR_SET_NAME, "Halvane", 0, 0, 0);
#endif
  QCoreApplication::setApplicationName(QStringLiteral("Halvane"));
}

std::optional<QRect> primary_display() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  return screen->geometry();
}

// Everything the application needs once it runs; returns the window, or null when it could not
// be opened.
std::unique_ptr<MainWindow> start_ui_app(QApplication& app) {
  widgets::install_accessibility();
  spawn_show_request_poll(&app);
  QApplication::setQuitOnLastWindowClosed(true);
  // The palette must be in place before the window is built, as the sidebar and top bar models
  // read it. The Store comes next because the window takes it from StoreHandle.
  style::install_pal(style::Pal::light());
  state::StoreHandle::install(state::create_app_store());
  auto window = std::make_unique<MainWindow>(state::StoreHandle::get());
  install_app_menu(window.get());
  window->setMinimumSize(kMinWindowSize);
  window->setGeometry(window_bounds(primary_display()));
  window->show();
  if (!window->isVisible()) {
    sys::desktop_log("打开窗口失败:窗口没有显示出来");
    return nullptr;
  }
  window->raise();
  window->activateWindow();
  schedule_bring_to_front(window.get());
  return window;
}

// QApplication keeps referring to argc and argv, so these and the strings behind them are declared
// before it and destroyed after it. argc leaves out the closing null pointer.
int run_application(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int argc = int(arguments.size());
  QApplication app(argc, argv.data());
  const auto runtime = make_production_runtime();
  // The window lives only within this statement, so it is destroyed before the Store is reset, and
  // both go before the runtime and the application.
  if (auto window = start_ui_app(app)) QApplication::exec();
  state::StoreHandle::reset();
  return 0;
}

}  // namespace

int run_ui_process() {
  std::vector<std::string> arguments = process_arguments();
  set_preview_mode(has_preview_argument(arguments));
  const std::filesystem::path data_dir = datadir::require_data_home().data_dir;
  switch (ipc::take_instance_lock(data_dir, ipc::kUiLockRole)) {
    case ipc::LockOutcome::taken:
      break;
    case ipc::LockOutcome::held_elsewhere:
      ipc::send_command(data_dir, ipc::kHostRole, "show");
      return EXIT_SUCCESS;
    case ipc::LockOutcome::failed:
      return EXIT_FAILURE;
  }
  start_ui_socket(data_dir);
  set_process_name();
  install_ui_panic_hook(data_dir);
  // The arguments may be moved away here, since the preview check above was their last use.
  run_application(std::move(arguments));
  ipc::remove_command_socket(data_dir, ipc::kUiRole);
  return 0;
}

}  // namespace halvane::ui::shell
