/*
 * Turns a downloaded disk image into a checked application bundle beside the installed one.
 * stage_update_bundle drives the steps: find the installed bundle, clear the staged place, mount
 * the image, copy the application out, detach, then verify the copy. The checks run on the copy
 * rather than on the mounted image, so they cover the files that stay on disk. A copy that fails a
 * check is removed again, and the path is returned only after the signature, identifier and
 * version have passed.
 */
#include "update/staging.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/tool_paths.hpp"
#include "product.hpp"
#include "sys/log.hpp"
#include "update/app_bundle.hpp"
#include "update/failure.hpp"
#include "update/system_tool.hpp"
#include "update/trust_anchors.hpp"
#include "update/update_texts.hpp"

namespace fs = std::filesystem;

namespace update {
namespace {
constexpr std::string_view kLeftover = "无法清理上次更新留下的文件。请重启电脑后再试。";
constexpr std::string_view kNoSpace = "无法准备更新所需的临时空间。请检查磁盘空间后重试。";
constexpr std::string_view kCannotOpen = "无法打开下载的安装包，请重试。";
constexpr std::string_view kIncompleteBundle = "安装包不完整，已取消更新。请到官网下载最新安装包。";
constexpr std::string_view kCopyFailed = "复制新版本失败（可能是磁盘空间不足），当前版本没有改动。";
constexpr std::string_view kNotSigned =
    "新版本没有通过安全校验，已取消更新。请到官网下载最新安装包。";
constexpr std::string_view kBadBundle =
    "新版本的安装包有问题，已取消更新。请到官网下载最新安装包。";

// Detaches the image however staging leaves the stretch between mounting and copying.
class MountGuard {
 public:
  explicit MountGuard(fs::path mount_point) : mount_point_(std::move(mount_point)) {}
  ~MountGuard() { release(); }
  // Two guards for one mount point would both detach it.
  MountGuard(const MountGuard&) = delete;
  MountGuard& operator=(const MountGuard&) = delete;

  // Clearing the path makes a second call do nothing, so the destructor is harmless after an early
  // release.
  void release() {
    if (mount_point_.empty()) return;
    detach_disk_image(mount_point_);
    mount_point_.clear();
  }

 private:
  fs::path mount_point_;
};

std::expected<void, std::string> clear_staged_place(const fs::path& staged) {
  std::error_code error;
  // symlink_status looks at the link itself. A dangling link in the staged place therefore counts
  // as present and is removed, where status would report nothing there.
  const auto status = fs::symlink_status(staged, error);
  // A missing path can also show up in the error code. That is the normal case of no leftover, not
  // a failure.
  if (error && error != std::errc::no_such_file_or_directory) {
    sys::desktop_log("更新:无法清理上次留下的更新文件 " + staged.string() + ":" + error.message());
    return fail(kLeftover);
  }
  if (!fs::exists(status)) return {};
  if (auto removed = remove_update_path(staged); !removed) {
    sys::desktop_log("更新:无法清理上次留下的更新文件 " + staged.string() + ":" + removed.error());
    return fail(kLeftover);
  }
  return {};
}

// The copy is mounted and copied out; the mount is gone when this returns.
std::expected<void, std::string> copy_out_of_image(const fs::path& installer,
                                                   const fs::path& mount_point,
                                                   const fs::path& staged) {
  // Made before the attach runs, so a failed attach also gets its detach and its empty folder
  // removed.
  MountGuard mounted(mount_point);
  if (!run_system_tool(platform::tool_path(platform::Tool::hdiutil),
                       {"attach", "-nobrowse", "-readonly", "-noautoopen", "-mountpoint",
                        mount_point.string(), installer.string()})) {
    return fail(kCannotOpen);
  }
  const fs::path source = mount_point / "Halvane.app";
  std::error_code error;
  // The error_code form gives false instead of throwing, so a missing and an unreadable
  // application end the same way.
  if (!fs::is_directory(source, error)) return fail(kIncompleteBundle);
  // --noqtn keeps ditto from carrying quarantine information over to the copy.
  const bool copied = run_system_tool(platform::tool_path(platform::Tool::ditto),
                                      {"--noqtn", source.string(), staged.string()});
  // The image is not needed whichever way the copy went. Releasing it here detaches it before a
  // partial copy is removed.
  mounted.release();
  if (!copied) {
    (void)remove_update_path(staged);
    return fail(kCopyFailed);
  }
  return {};
}
}  // namespace

// In the requirement language H"..." is a certificate hash, and "certificate root" means the top
// of the signing chain. A new leaf certificate under the same root still satisfies this text.
std::string code_requirement() {
  return "identifier \"" + std::string(product::kClientIdentifier) +
         "\" and certificate root = H\"" + std::string(trust_anchors().release_root_sha1) + "\"";
}

// Versions that mean the same but are spelled differently do not match: "1.2" against "1.2.0" is a
// mismatch.
std::expected<void, std::string> check_staged_version(std::string_view offered,
                                                      std::string_view bundle_version) {
  if (offered == bundle_version) return {};
  sys::desktop_log("更新:新版本的应用版本是 " + std::string(bundle_version) + ",与要更新的 " +
                   std::string(offered) + " 不一致");
  return fail(texts::kMismatch);
}

// Info.plist is read after codesign has accepted the bundle, so the identifier and version come
// from sealed content. The "=" tells codesign that the requirement itself follows, not the name of
// a file holding it.
std::expected<std::string, std::string> verify_staged_bundle(const fs::path& bundle) {
  // Without a configured root every bundle fails: nothing unverified is installed.
  if (trust_anchors().release_root_sha1.empty() ||
      !run_system_tool(
          platform::tool_path(platform::Tool::codesign),
          {"--verify", "--deep", "--strict", "-R", "=" + code_requirement(), bundle.string()})) {
    return fail(kNotSigned);
  }
  const fs::path plist = bundle / "Contents" / "Info.plist";
  const auto identifier = read_plist_value(plist, "CFBundleIdentifier");
  const auto version = read_plist_value(plist, "CFBundleShortVersionString");
  // A missing identifier is an empty optional and compares unequal, so this one test covers both a
  // missing and a wrong one.
  if (identifier != product::kClientIdentifier || !version || version->empty()) {
    return fail(kBadBundle);
  }
  return *version;
}

std::expected<fs::path, std::string> stage_update_bundle(const fs::path& installer,
                                                         std::string_view offered_version) {
  auto bundle = installed_app_bundle();
  if (!bundle) return std::unexpected(bundle.error());
  if (auto location = check_update_location(*bundle); !location) {
    return std::unexpected(location.error());
  }
  const fs::path folder = bundle->parent_path();
  if (folder.empty()) return fail(texts::kNoFolder);
  const fs::path staged = folder / kStagedBundleName;
  // ditto merges into a folder that already exists, so files from an earlier attempt would end up
  // inside the new bundle.
  if (auto cleared = clear_staged_place(staged); !cleared) return std::unexpected(cleared.error());

  const fs::path mount_point = installer.parent_path() / "mnt";
  std::error_code error;
  // An interrupted run can leave the image mounted here. Without the detach, which also removes
  // the empty folder, the mkdir below would fail because the folder exists.
  if (fs::exists(mount_point, error)) detach_disk_image(mount_point);
  // Private like the download folder it lies in.
  if (::mkdir(mount_point.c_str(), 0700) != 0) {
    sys::desktop_log(std::string("更新:无法创建临时目录:") + std::strerror(errno));
    return fail(kNoSpace);
  }
  if (auto copied = copy_out_of_image(installer, mount_point, staged); !copied) {
    return std::unexpected(copied.error());
  }
  auto version = verify_staged_bundle(staged);
  // Brings a failed verification and a version mismatch into one result, so both go through the
  // same removal of the copy.
  std::expected<void, std::string> matches =
      version ? check_staged_version(offered_version, *version)
              : std::expected<void, std::string>(std::unexpected(version.error()));
  if (!matches) {
    (void)remove_update_path(staged);
    return std::unexpected(matches.error());
  }
  // Runs after success alone, so a failed staging leaves the downloaded file in place. The error
  // is ignored because the staged bundle is usable either way.
  fs::remove(installer, error);
  return staged;
}

}  // namespace update
