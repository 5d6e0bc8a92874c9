#include "macos/host/host_process.hpp"

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "autostart/login_item.hpp"
#include "datadir/guard.hpp"
#include "datadir/home_files.hpp"
#include "macos/host/core_supervisor.hpp"
#include "macos/host/exit_path.hpp"
#include "macos/host/host_commands.hpp"
#include "macos/host/host_state.hpp"
#include "macos/host/main_queue.hpp"
#include "macos/host/menu.hpp"
#include "macos/host/signal_pipe.hpp"
#include "macos/host/status_poller.hpp"
#include "macos/host/tray_state.hpp"
#include "macos/host/tray_wake.hpp"
#include "macos/host/update_install.hpp"
#include "macos/host/update_leftovers.hpp"
#include "macos/ipc/command_client.hpp"
#include "macos/ipc/command_server.hpp"
#include "macos/ipc/instance_lock.hpp"
#include "macos/ipc/instance_role.hpp"
#include "platform/app_activation.hpp"
#include "platform/display.hpp"
#include "platform/main_thread.hpp"
#include "sys/log.hpp"

namespace halvane::host {
namespace {

// The host's shared state lives as long as the process; the exit path ends the process without
// tearing it down under the threads that still use it.
HostState& host_state() {
  static HostState* state = new HostState(
      CoreSeams{},
      UiSeams{.ui_exe = {}, .wake_tray_poller = wake_tray_poller, .post_activate_app = {}});
  return *state;
}

// Threads the host keeps for its whole life; dropping one would stop it.
std::jthread supervisor_thread;
std::jthread poller_thread;

void quit_host() {
  run_exit_path(host_state(),
                ExitSteps{.remove_tray_icon = [] { (void)take_tray_state(); }, .end_process = {}});
}

void show_ui() { host_state().ui.show_ui(); }

void write_error_line(const std::string& text) {
  const std::string line = text + "\n";
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

// A thread the host cannot start leaves it half-built; the process ends rather than run on.
[[noreturn]] void fatal_thread_failure(std::string_view what, const std::string& error) {
  const std::string line = std::string(what) + ":" + error;
  sys::desktop_log(line);
  write_error_line(line);
  std::abort();
}

void start_signal_handling() {
  auto read_end = install_signal_pipe({SIGTERM, SIGINT, SIGHUP});
  if (!read_end) {
    sys::desktop_log("创建信号管道失败:" + read_end.error());
    return;
  }
  auto started = start_signal_thread(*read_end, [](int signal) {
    sys::desktop_log("收到信号 " + std::to_string(signal) + ",开始退出");
    post_to_main(quit_host);
  });
  if (!started) fatal_thread_failure("无法启动信号线程", started.error());
}

const InstallSteps& install_steps() {
  static const InstallSteps steps{.post_to_main = post_to_main,
                                  .remove_tray_icon = [] { (void)take_tray_state(); },
                                  .end_process = {},
                                  .files = {},
                                  .alert = {}};
  return steps;
}

const HostCommandActions& host_command_actions() {
  static const HostCommandActions actions{
      .show = show_ui,
      .refresh =
          [] {
            wake_tray_poller();
            post_to_main(refresh_autostart_check);
          },
      .install =
          [](std::string path) { return install_update(host_state(), path, install_steps()); },
      .quit = [] { post_to_main(quit_host); },
  };
  return actions;
}

void serve_host_commands(const std::filesystem::path& data_dir) {
  auto served = ipc::start_host_command_server(data_dir, ipc::kHostRole, [](std::string_view text) {
    return dispatch_host_command(text, host_command_actions());
  });
  if (served) return;
  const std::string text = "命令通道启动失败(界面发来的 show / refresh 将不可用):" + served.error();
  sys::desktop_log(text);
  write_error_line(text);
}

// Without a window system Qt would end the process before the core starts; the host runs on
// without a menu-bar icon instead, supervising the core and serving its commands.
void run_offscreen_without_display() {
  if (std::getenv("QT_QPA_PLATFORM") != nullptr || platform::display_reachable()) return;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  sys::desktop_log("没有可用的显示,托盘进程在没有菜单栏图标的情况下继续运行");
}

// Qt keeps references to these for the life of the application object.
int app_argc = 1;
char app_name[] = "halvane";
char* app_argv[] = {app_name, nullptr};

}  // namespace

int run_host_process(bool minimized) {
  const std::filesystem::path data_dir = datadir::require_data_home().data_dir;
  switch (ipc::take_instance_lock(data_dir, ipc::kHostLockRole)) {
    case ipc::LockOutcome::taken:
      break;
    case ipc::LockOutcome::held_elsewhere:
      if (!minimized) (void)ipc::send_command(data_dir, ipc::kHostRole, "show");
      return EXIT_SUCCESS;
    case ipc::LockOutcome::failed:
      return EXIT_FAILURE;
  }
  sys::desktop_log("托盘进程启动(pid " + std::to_string(::getpid()) +
                   ",minimized=" + (minimized ? "true" : "false") + ")");
  datadir::require_data_home();
  if (auto note = datadir::read_migration_marker()) sys::desktop_log(*note);
  std::error_code ignored;
  if (std::filesystem::create_directories(data_dir, ignored)) {
    std::filesystem::permissions(data_dir, std::filesystem::perms::owner_all, ignored);
  }
  if (autostart::launch_at_login_enabled()) autostart::refresh_launch_agent();
  // The application object exists before any thread can post to the main queue, so that an
  // early signal is not lost.
  const bool on_main_thread = platform::is_main_thread();
  std::unique_ptr<QApplication> app;
  if (on_main_thread) {
    run_offscreen_without_display();
    app = std::make_unique<QApplication>(app_argc, app_argv);
  }
  start_signal_handling();
  if (auto started = start_update_cleanup_thread(); !started) {
    fatal_thread_failure("无法启动更新清理线程", started.error());
  }
  datadir::require_data_home();
  host_state().core.launch_first_core();
  supervisor_thread = start_core_supervisor(host_state().core);
  serve_host_commands(data_dir);
  if (!on_main_thread) {
    sys::desktop_log("托盘进程不在主线程上运行,无法创建菜单栏图标");
    host_state().core.stop_core();
    return EXIT_SUCCESS;
  }
  QApplication::setQuitOnLastWindowClosed(false);
  platform::become_accessory_app();
  post_to_main([minimized] { start_tray_on_main(minimized); });
  QApplication::exec();
  quit_host();
  return EXIT_SUCCESS;
}

void start_tray_on_main(bool minimized) {
  build_tray(TrayHooks{.show_ui = show_ui, .quit_host = quit_host, .post_to_main = post_to_main});
  poller_thread = start_status_poller(PollerHooks{
      .shutting_down = [] { return host_state().core.shutting_down.load(); },
      .ui_running = [] { return host_state().ui.ui_running(); },
      .post_to_main = post_to_main,
  });
  if (!minimized) show_ui();
}

}  // namespace halvane::host
