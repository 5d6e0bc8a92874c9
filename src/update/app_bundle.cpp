#include "update/app_bundle.hpp"

#include <system_error>

#include "platform/executable_path.hpp"
#include "sys/log.hpp"

namespace fs = std::filesystem;

namespace update {
namespace {
constexpr std::string_view kNotInstalled = "当前不是正式安装的 Halvane，不能在应用内更新。";
constexpr std::string_view kNoLocation = "找不到 Halvane 的位置，无法更新。请重新安装后再试。";
}  // namespace

std::expected<fs::path, std::string> app_bundle_of(const fs::path& exe) {
  const fs::path macos = exe.parent_path();
  const fs::path contents = macos.parent_path();
  const fs::path bundle = contents.parent_path();
  const bool shaped = macos.filename() == "MacOS" && contents.filename() == "Contents" &&
                      bundle.extension() == ".app" && bundle.has_parent_path();
  if (!shaped) return std::unexpected(std::string(kNotInstalled));
  return bundle;
}

std::expected<fs::path, std::string> installed_app_bundle() {
  std::error_code error;
  const fs::path exe = fs::canonical(platform::current_exe_path(), error);
  if (error) {
    sys::desktop_log("更新:无法确定 Halvane 的位置:" + error.message());
    return std::unexpected(std::string(kNoLocation));
  }
  return app_bundle_of(exe);
}

std::expected<void, std::string> remove_update_path(const fs::path& path) {
  std::error_code error;
  const auto status = fs::symlink_status(path, error);
  if (error && error != std::errc::no_such_file_or_directory)
    return std::unexpected(error.message());
  if (!fs::exists(status)) return {};
  if (fs::is_directory(status)) {
    fs::remove_all(path, error);
  } else {
    fs::remove(path, error);
  }
  if (error) return std::unexpected(error.message());
  return {};
}

}  // namespace update
