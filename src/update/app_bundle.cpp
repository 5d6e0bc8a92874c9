/*
 * Finds the bundle the running program belongs to and decides whether it can be replaced where it
 * lies. installed_app_bundle resolves the executable path and hands it to app_bundle_of, which
 * judges the path's shape alone; its result is what check_update_location expects. The path set
 * for tests is shared state behind a mutex.
 */
#include "update/app_bundle.hpp"

#include <unistd.h>

#include <mutex>
#include <system_error>

#include "platform/executable_path.hpp"
#include "sys/log.hpp"
#include "update/update_texts.hpp"

namespace fs = std::filesystem;

namespace update {
namespace {
constexpr std::string_view kNotInstalled = "当前不是正式安装的 Halvane，不能在应用内更新。";
constexpr std::string_view kNoLocation = "找不到 Halvane 的位置，无法更新。请重新安装后再试。";
constexpr std::string_view kTranslocated =
    "Halvane "
    "现在是从下载文件夹或安装包里直接打开的。请先把它拖到「应用程序」文件夹，从那里打开后再更新。";
constexpr std::string_view kNotWritable =
    "没有权限更新 Halvane。请把它放到「应用程序」文件夹后再试，或到官网下载新版。";

std::mutex exe_mutex;
fs::path exe_for_tests;

fs::path executable() {
  {
    std::lock_guard lock(exe_mutex);
    if (!exe_for_tests.empty()) return exe_for_tests;
  }
  return platform::current_exe_path();
}
}  // namespace

void set_executable_for_tests(const fs::path& exe) {
  std::lock_guard lock(exe_mutex);
  exe_for_tests = exe;
}

std::expected<fs::path, std::string> app_bundle_of(const fs::path& exe) {
  const fs::path macos = exe.parent_path();
  const fs::path contents = macos.parent_path();
  const fs::path bundle = contents.parent_path();
  // "/Applications/X.app/Contents/MacOS/x" gives "/Applications/X.app". The names must match in
  // letter case, and a relative path that starts at the bundle is refused because it names no
  // folder around it.
  const bool shaped = macos.filename() == "MacOS" && contents.filename() == "Contents" &&
                      bundle.extension() == ".app" && bundle.has_parent_path();
  if (!shaped) return std::unexpected(std::string(kNotInstalled));
  return bundle;
}

std::expected<fs::path, std::string> installed_app_bundle() {
  std::error_code error;
  // Resolves links, so a program started through a link elsewhere still leads to its real bundle.
  // It fails when the path does not exist.
  const fs::path exe = fs::canonical(executable(), error);
  if (error) {
    sys::desktop_log("更新:无法确定 Halvane 的位置:" + error.message());
    return std::unexpected(std::string(kNoLocation));
  }
  return app_bundle_of(exe);
}

std::expected<void, std::string> check_update_location(const fs::path& bundle) {
  if (bundle.string().find("/AppTranslocation/") != std::string::npos) {
    return std::unexpected(std::string(kTranslocated));
  }
  const fs::path folder = bundle.parent_path();
  if (folder.empty()) return std::unexpected(std::string(texts::kNoFolder));
  // The folder is tested, not the bundle, because putting another bundle in its place changes
  // entries of the folder.
  if (::access(folder.c_str(), W_OK) != 0) {
    sys::desktop_log("更新:没有权限写入 " + folder.string());
    return std::unexpected(std::string(kNotWritable));
  }
  return {};
}

std::expected<void, std::string> remove_update_path(const fs::path& path) {
  std::error_code error;
  // Looks at the link itself, not its target, so a link to a folder takes the plain remove branch
  // and the target keeps its content.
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
