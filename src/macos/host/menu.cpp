/*
 * Builds the menu-bar icon and carries out its menu choices. build_tray stores the hooks and the
 * status item, and handle_tray_menu_event then routes each choice by its entry id. Choices that
 * may block go to a detached thread, while those that touch the menu or end the host are posted to
 * the main queue.
 */
#include "macos/host/menu.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "api/remote_access.hpp"
#include "api/status.hpp"
#include "autostart/login_item.hpp"
#include "macos/host/tray_state.hpp"
#include "macos/host/tray_wake.hpp"
#include "product.hpp"
#include "sys/log.hpp"
#include "sys/open.hpp"

namespace halvane::host {
namespace {

// Set by build_tray and read by the menu's handler, both on the main thread.
TrayHooks& hooks() {
  static TrayHooks installed;
  return installed;
}

std::string version_text() { return "Halvane " + std::string(product::kVersion); }

// The ids tie the entries to handle_tray_menu_event, which ignores an id it does not know, such as
// "version".
std::vector<TrayMenuEntry> menu_entries(bool autostart) {
  return {
      {"version", version_text(), false},
      {},
      {"show", "显示窗口"},
      {std::string(kRemoteEntry), "暂停远程访问"},
      {std::string(kAutostartEntry), "登录时自动启动", true, true, autostart},
      {},
      {"site", "访问官网"},
      {},
      {"quit", "退出 Halvane"},
  };
}

// The menu's blocking work runs apart from the main thread; a host that cannot start a thread
// cannot keep its promises, so it ends.
void run_apart(std::function<void()> work) {
  // The catch covers only the start of the thread; an exception leaving `work` on the new thread
  // would end the process through std::terminate.
  try {
    std::thread(std::move(work)).detach();
  } catch (const std::system_error& error) {
    const std::string line = std::string("无法启动线程:") + error.what();
    sys::desktop_log(line);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::abort();
  }
}

void pause_or_resume() {
  // Reads the status afresh instead of trusting the menu text, which is only as recent as the last
  // applied poll. An unreadable status ends the attempt without a wake.
  const auto status = api::get_status();
  if (!status || !status->device_registered) return;
  // Only the next poll tells what really happened, so the result is not looked at.
  if (api::tunnel_paused(*status)) {
    (void)api::resume_remote();
  } else {
    (void)api::pause_remote();
  }
  wake_tray_poller();
}

}  // namespace

void build_tray(TrayHooks given) {
  // Stored first, because the factory call below and the menu handler both go through hooks().
  hooks() = std::move(given);
  StatusItemSpec spec{menu_entries(autostart::launch_at_login_enabled()),
                      version_text() + " · 正在启动", tray_icon(kIconDimmed),
                      handle_tray_menu_event};
  auto created = hooks().create_status_item(std::move(spec));
  if (!created) {
    sys::desktop_log("创建托盘失败:" + created.error());
    std::fprintf(stderr, "创建托盘失败:%s\n", created.error().c_str());
    return;
  }
  // The recorded variant must match the image in the spec: apply_tray_status sets a new image only
  // when the variant differs.
  tray_state() = TrayState{std::move(*created), kIconDimmed};
  sys::desktop_log("托盘图标已创建");
}

void handle_tray_menu_event(std::string_view id) {
  const auto& host = hooks();
  if (id == "show") {
    run_apart(host.show_ui);
  } else if (id == "site") {
    run_apart(sys::open_website);
  } else if (id == kRemoteEntry) {
    toggle_remote_access();
  } else if (id == kAutostartEntry) {
    host.post_to_main(toggle_autostart_item);
  } else if (id == "quit") {
    // Posted rather than called, so this handler has returned before the exit path drops the
    // status item.
    host.post_to_main(host.quit_host);
  }
}

void toggle_autostart_item() {
  auto* item = tray_state().status_item.get();
  if (item == nullptr) return;
  // The mark has already flipped when this runs. If the user ticks it, `wanted` is true, and a
  // failure sets it back to false.
  const bool wanted = item->entry_checked(kAutostartEntry);
  if (!autostart::set_launch_at_login(wanted)) item->set_entry_checked(kAutostartEntry, !wanted);
}

void refresh_autostart_check() {
  const bool enabled = autostart::launch_at_login_enabled();
  if (auto* item = tray_state().status_item.get()) {
    item->set_entry_checked(kAutostartEntry, enabled);
  }
}

void toggle_remote_access() { run_apart(pause_or_resume); }

}  // namespace halvane::host
