#include "macos/host/update_install.hpp"

#include <system_error>

#include "sys/alert.hpp"
#include "sys/log.hpp"
#include "update/app_bundle.hpp"
#include "update/update_texts.hpp"

namespace fs = std::filesystem;

namespace halvane::host {
namespace {
constexpr std::string_view kWrongPlace = "更新文件有问题，已取消更新。请重新检查更新。";
constexpr std::string_view kNotStaged = "找不到准备好的新版本，请重新检查更新。";

std::expected<StagedBundle, std::string> locate_staged_bundle(std::string_view requested) {
  auto installed = update::installed_app_bundle();
  if (!installed) return std::unexpected(installed.error());
  return locate_staged_bundle_beside(*installed, requested);
}

void refuse(const std::string& message) {
  sys::desktop_log("应用内更新被拒绝:" + message);
  sys::show_alert("Halvane 更新失败", message + "\n\n当前版本没有改动,可以继续使用。");
}
}  // namespace

std::expected<StagedBundle, std::string> locate_staged_bundle_beside(const fs::path& installed,
                                                                     std::string_view requested) {
  const fs::path folder = installed.parent_path();
  if (folder.empty()) return std::unexpected(std::string(update::texts::kNoFolder));
  const fs::path expected = folder / update::kStagedBundleName;
  // Compared component by component, so "a//b" and "a/b" are the same place and nothing else is.
  const fs::path given(requested);
  if (!std::equal(given.begin(), given.end(), expected.begin(), expected.end())) {
    sys::desktop_log("更新:更新文件的位置不对(" + std::string(requested) + "),已忽略");
    return std::unexpected(std::string(kWrongPlace));
  }
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(expected, error))) {
    return std::unexpected(std::string(kNotStaged));
  }
  return StagedBundle{installed, expected};
}

void install_update(std::string_view requested) {
  auto located = locate_staged_bundle(requested);
  if (!located) return refuse(located.error());
  // This build cannot check a staged bundle's signature yet, and nothing unchecked is installed.
  refuse(std::string(kWrongPlace));
}

}  // namespace halvane::host
