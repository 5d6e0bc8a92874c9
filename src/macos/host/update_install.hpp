#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "macos/host/host_state.hpp"

// The host's side of an update: the UI hands over the path of a staged bundle with "install". The
// host trusts nothing in the request: it checks the place, the seal and the version again, then
// stops the UI and the core, exchanges the bundles and reopens the new version, or puts
// everything back.
namespace halvane::host {

struct StagedBundle {
  std::filesystem::path installed;  // the running application's bundle
  std::filesystem::path staged;     // ".Halvane-update.app" beside it
};

// The file operations of the exchange. Tests make one fail: as root nothing is refused.
struct BundleFiles {
  // std::filesystem::rename when empty; the error on failure.
  std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>
      rename;
  // update::remove_update_path when empty.
  std::function<std::expected<void, std::string>(const std::filesystem::path&)> remove;
};

// How an installation reaches the rest of the host; host_process wires the real ones.
struct InstallSteps {
  std::function<void(std::function<void()>)> post_to_main;
  // Takes the menu-bar state and drops it, which removes the icon (main thread).
  std::function<void()> remove_tray_icon;
  std::function<void(int status)> end_process;  // end_host_process when empty
  BundleFiles files;
  // Shows a dialog and returns once it is closed; sys::show_alert when empty. Runs on a thread of
  // its own, one dialog at a time.
  std::function<void(std::string title, std::string text)> alert;
};

// The staged bundle for the path of an "install" request: it must be exactly the staged location
// beside the installed bundle `installed`, and a folder there (links are not followed).
std::expected<StagedBundle, std::string> locate_staged_bundle_beside(
    const std::filesystem::path& installed, std::string_view requested);

// Checks an "install" request on the connection's thread, so that the reply tells the window
// whether the host took it. A refused request is logged and shown in a dialog (unless another is
// open or waiting, which is logged) and changes nothing; an accepted one is finished on the main
// thread. True when accepted.
bool install_update(HostState& host, std::string_view requested, const InstallSteps& steps);

// On the main thread. Ends the process when the new bundle is in place; otherwise the old one is
// back, the core and the UI run again and the user is told once any dialog before it has closed.
void finish_update_install(HostState& host, const StagedBundle& bundles, const InstallSteps& steps);

// Moves the installed bundle to ".Halvane-old.app" and the staged one into its place; the old
// bundle's path, or the user's text with the old bundle back where it was.
std::expected<std::filesystem::path, std::string> swap_app_bundles(const StagedBundle& bundles,
                                                                   const BundleFiles& files);

// Starts a detached shell that waits for this process to end, removes the old bundle and opens
// the bundle. The paths reach the shell only as positional arguments.
std::expected<void, std::string> schedule_relaunch(const std::filesystem::path& bundle,
                                                   const std::optional<std::filesystem::path>& old);

}  // namespace halvane::host
