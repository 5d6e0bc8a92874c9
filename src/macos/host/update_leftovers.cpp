/*
 * Deletes a staged or old bundle found in the same folder as the installed application, logging
 * success or failure for each, and can do so on a detached thread that shares no state with its
 * starter.
 */
#include "macos/host/update_leftovers.hpp"

#include <system_error>
#include <thread>

#include "sys/log.hpp"
#include "update/app_bundle.hpp"

namespace fs = std::filesystem;

namespace halvane::host {

void clean_update_leftovers_beside(const fs::path& bundle) {
  const fs::path folder = bundle.parent_path();
  // A bare name such as "App.app" has no parent folder and ends here.
  if (folder.empty()) return;
  for (const std::string_view name : {update::kStagedBundleName, update::kOldBundleName}) {
    const fs::path leftover = folder / name;
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link under either name still counts
    // as a leftover.
    if (leftover == bundle || !fs::exists(fs::symlink_status(leftover, error))) continue;
    if (auto removed = update::remove_update_path(leftover)) {
      sys::desktop_log("已清理上次更新留下的 " + leftover.string());
    } else {
      sys::desktop_log("清理 " + leftover.string() + " 失败:" + removed.error());
    }
  }
}

void clean_update_leftovers() {
  if (auto bundle = update::installed_app_bundle()) clean_update_leftovers_beside(*bundle);
}

std::expected<void, std::string> start_update_cleanup_thread() {
  try {
    std::thread(clean_update_leftovers).detach();
    return {};
  } catch (const std::system_error& error) {
    return std::unexpected(error.what());
  }
}

}  // namespace halvane::host
