/*
 * Fetches the offered installer into memory, verifies it and writes it to the private download
 * folder. download_update first runs the checks that need no network, then lets the two handlers
 * of the HTTP agent fill local variables, which it reads in a fixed order once the transfer is
 * over. Bytes reach the disk only after the signature check. Detailed causes of HTTP and saving
 * failures go to the log, while the caller gets a sentence for the user.
 */
#include "update/download.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "platform/user_temp_dir.hpp"
#include "sys/log.hpp"
#include "update/app_bundle.hpp"
#include "update/failure.hpp"
#include "update/http_agent.hpp"
#include "update/installer.hpp"
#include "update/update_texts.hpp"

namespace fs = std::filesystem;

namespace update {
namespace {
constexpr std::string_view kBadUrl = "更新信息有误，已取消更新。请到官网下载最新安装包。";
constexpr std::string_view kNoReply = "下载失败，请检查网络后重试。";
constexpr std::string_view kFailedStatus = "下载失败，请稍后重试。";
constexpr std::string_view kInterrupted = "下载中断，请检查网络后重试。";
constexpr std::string_view kIncomplete = "下载不完整，请重试。";
constexpr std::string_view kNotSaved = "无法保存安装包。请检查磁盘空间后重试。";
constexpr std::size_t kReserveWithoutSize = 32 * 1024 * 1024;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// Reads errno, so call it right after the failed system call, before another one can overwrite the
// value.
std::string errno_text(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

std::expected<void, std::string> write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return std::unexpected(errno_text("write"));
    // A write may take only part of the data: if 60 of 100 bytes went out, the loop goes on with
    // the other 40.
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// Empties and recreates the download folder, then creates the file anew (never through a link)
// and flushes it to the disk. The folder is private: its parent is this user's 0700 folder.
std::expected<fs::path, std::string> save_installer(const std::string& file_name,
                                                    std::string_view data) {
  auto dir = update_download_dir();
  if (!dir) return std::unexpected(dir.error());
  std::error_code ignored;
  fs::remove_all(*dir, ignored);
  // A folder that survived the removal is accepted here; if the old file is still in it, O_EXCL
  // below makes the open fail.
  if (::mkdir(dir->c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(errno_text("mkdir"));
  const fs::path path = *dir / file_name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(errno_text("open " + path.string()));
  auto written = write_all(fd, data);
  if (written && ::fsync(fd) != 0) written = std::unexpected(errno_text("fsync"));
  // The file is closed even after a failed write or flush, but the earlier error is the one
  // reported.
  if (::close(fd) != 0 && written) written = std::unexpected(errno_text("close"));
  if (!written) return std::unexpected(written.error());
  return path;
}

// Sends the first and the last message always, the others at most once per interval.
class ProgressPacer {
 public:
  ProgressPacer(const ProgressSink& sink, std::optional<std::uint64_t> expected)
      : sink_(sink), expected_(expected) {}

  void first() { send(0); }
  void piece(std::uint64_t received) {
    // first() must have run before, as it sets last_. With a message sent at 0 ms, pieces at 40
    // and 90 ms are skipped and one at 100 ms is sent.
    if (std::chrono::steady_clock::now() - last_ >= kProgressInterval) send(received);
  }
  void last(std::uint64_t received) { send(received); }

 private:
  void send(std::uint64_t received) {
    if (sink_) sink_(DownloadProgress{received, expected_});
    last_ = std::chrono::steady_clock::now();
  }

  // Held by reference, so the sink must outlive the pacer.
  const ProgressSink& sink_;
  std::optional<std::uint64_t> expected_;
  std::chrono::steady_clock::time_point last_;
};
}  // namespace

std::expected<fs::path, std::string> update_download_dir() {
  auto base = platform::user_temp_dir();
  if (!base) return std::unexpected(base.error());
  return *base / "HalvaneRemote-update";
}

std::expected<fs::path, std::string> download_update(const UpdateOffer& offer,
                                                     const ProgressSink& progress) {
  if (!offer.url.starts_with("https://")) return fail(kBadUrl);
  auto file_name = installer_file_name(offer.version);
  if (!file_name) return std::unexpected(file_name.error());
  auto bundle = installed_app_bundle();
  if (!bundle) return std::unexpected(bundle.error());
  // Checked before the transfer, so a user who cannot install the update does not download it
  // first.
  if (auto location = check_update_location(*bundle); !location) {
    return std::unexpected(location.error());
  }
  auto agent = update_http_agent(kDownloadReadTimeoutSeconds);
  if (!agent) return fail(agent.error());

  std::optional<long> status;
  std::optional<std::uint64_t> expected;
  std::optional<ProgressPacer> pacer;
  std::string data;
  bool too_large = false;
  const auto reply = agent->get(
      offer.url, {},
      [&](const HttpHead& head) {
        status = head.status;
        if (head.status >= 400) return false;
        // The length announced by the server wins; the size from the feed only fills in when there
        // is none.
        expected = head.content_length ? head.content_length : offer.size;
        too_large = expected && *expected > kMaxInstallerBytes;
        if (too_large) return false;
        data.reserve(expected ? static_cast<std::size_t>(*expected) : kReserveWithoutSize);
        pacer.emplace(progress, expected);
        pacer->first();
        return true;
      },
      [&](std::string_view piece) {
        // Checked before appending, since a reply without a length, or with a wrong one, has not
        // been caught by the head handler.
        too_large = data.size() + piece.size() > kMaxInstallerBytes;
        if (too_large) return false;
        data.append(piece);
        pacer->piece(data.size());
        return true;
      });
  // The order matters: a handler that returned false also makes `reply` an error, so its own
  // reason must be looked at before the general one.
  if (!status) return fail(kNoReply);
  if (*status >= 400) {
    sys::desktop_log("下载安装包失败:HTTP " + std::to_string(*status));
    return fail(kFailedStatus);
  }
  if (too_large) return fail(texts::kTooLarge);
  // A body that ended early goes on to the size comparison below, which gives the text for an
  // incomplete download.
  if (!reply && reply.error().kind != TransferFailure::ended_early) return fail(kInterrupted);
  // The pacer is set by now: the head handler leaves it empty only for a bad status or a too large
  // length, and both have returned.
  pacer->last(data.size());
  if (expected && *expected != data.size()) return fail(kIncomplete);

  if (auto verified = verify_update_signature(data, offer.signature, offer.version); !verified) {
    return std::unexpected(verified.error());
  }
  auto saved = save_installer(*file_name, data);
  if (!saved) {
    sys::desktop_log("保存安装包失败:" + saved.error());
    return fail(kNotSaved);
  }
  return *saved;
}

}  // namespace update
