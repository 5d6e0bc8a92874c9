#pragma once

#include <functional>
#include <string_view>

#include "macos/host/tray_status_item.hpp"

// The menu-bar icon's menu: open the window, pause or resume remote access, start at login, the
// web site, quit.
namespace halvane::host {

// What the menu asks of the rest of the host.
struct TrayHooks {
  std::function<void()> show_ui;    // runs on a thread of its own
  std::function<void()> quit_host;  // runs on the main queue
  // Runs work on the main thread later, in order.
  std::function<void(std::function<void()>)> post_to_main;
  StatusItemFactory create_status_item = create_qt_status_item;
};

// Builds the menu and the icon (dimmed, "正在启动") and fills the menu-bar state; when the
// icon cannot be created the host goes on without one. Main thread; before the status poller.
void build_tray(TrayHooks hooks);

// The handler of every menu choice. Main thread.
void handle_tray_menu_event(std::string_view id);

// Switches start at login to the mark the user just set; a failure puts the mark back. Main
// thread.
void toggle_autostart_item();

// Sets the mark to whether start at login is on (also after the "refresh" command). Main thread.
void refresh_autostart_check();

// Pauses remote access, or resumes it when paused, on a thread of its own, then wakes the poller.
// Nothing is sent for a computer that is not registered.
void toggle_remote_access();

}  // namespace halvane::host
