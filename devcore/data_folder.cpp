/*
 * Claims the data folder for one running core and writes small private files. `claim` creates the
 * folder, takes the lock and only then writes the token and the pid file, so a core that fails to
 * get the lock leaves the holder's files alone. Once the lock is taken a `DataFolder` owns the
 * descriptor, and its destructor gives the claim up on early returns as well.
 */
#include "data_folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace devcore {
namespace {

using Claimed = std::expected<DataFolder, std::pair<DataFolder::Failure, std::string>>;

// Reads `errno`, so it has to run before another call can change it.
std::string os_error(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

std::expected<std::string, std::string> random_token() {
  std::array<unsigned char, 32> bytes{};
  if (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    return std::unexpected(os_error("getrandom"));
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token.push_back(kHex[b >> 4]);
    token.push_back(kHex[b & 0xf]);
  }
  return token;
}

// Another core may still be shutting down on the same folder; wait for it within the budget.
bool lock_within(int fd, std::uint32_t budget_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(budget_ms);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Only a lock held elsewhere is worth waiting for; other errors end the wait at once. A budget
    // of 0 still gets one try.
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

// The temporary file sits beside the target, so the rename stays on one filesystem and readers see
// either the old or the new content. Its name is fixed, so two writers of the same path must not
// overlap.
std::expected<void, std::string> write_private_file(const std::filesystem::path& path,
                                                    std::string_view content) {
  const auto temporary = path.string() + ".tmp";
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(os_error(temporary));
  // The mode given to `open` counts only when the file is created; `fchmod` also covers a leftover
  // temporary file with other rights.
  const bool written =
      ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
      ::fchmod(fd, 0600) == 0;
  const int saved = errno;
  ::close(fd);
  errno = saved;
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    auto error = os_error(path.string());
    ::unlink(temporary.c_str());
    return std::unexpected(std::move(error));
  }
  return {};
}

Claimed DataFolder::claim(const std::filesystem::path& dir, std::uint32_t lock_budget_ms) {
  const auto unusable = [](std::string why) {
    return std::unexpected(std::pair{Failure::Unusable, std::move(why)});
  };
  std::error_code error;
  // Asked before the folders are made: a folder that was already there keeps its mode.
  const bool existed = std::filesystem::exists(dir, error);
  std::filesystem::create_directories(dir / "run", error);
  if (error || !std::filesystem::is_directory(dir)) {
    return unusable(dir.string() + ": " + (error ? error.message() : "not a folder"));
  }
  if (!existed) ::chmod(dir.c_str(), 0700);
  ::chmod((dir / "run").c_str(), 0700);

  const auto lock_path = dir / "core.lock";
  // An flock lock belongs to the open file, so without O_CLOEXEC a program started by the core
  // would inherit it and could keep the folder locked.
  const int lock_fd =
      ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (lock_fd < 0) return unusable(os_error(lock_path.string()));
  if (!lock_within(lock_fd, lock_budget_ms)) {
    ::close(lock_fd);
    return std::unexpected(
        std::pair{Failure::Busy, lock_path.string() + " is held by another core"});
  }
  DataFolder folder(dir, lock_fd, {});

  auto token = random_token();
  if (!token) return unusable(token.error());
  if (auto written = write_private_file(dir / "local_api_token", *token + "\n"); !written) {
    return unusable(written.error());
  }
  const auto pids = "{\"pid\":" + std::to_string(::getpid()) + ",\"engines\":[]}\n";
  if (auto written = write_private_file(dir / "run" / "engine-pids.json", pids); !written) {
    return unusable(written.error());
  }
  folder.token_ = std::move(*token);
  return folder;
}

DataFolder::DataFolder(DataFolder&& other) noexcept
    : dir_(std::move(other.dir_)), lock_fd_(other.lock_fd_), token_(std::move(other.token_)) {
  // Leaves the moved-from object without a claim, so its destructor does not release the lock.
  other.lock_fd_ = -1;
}

DataFolder::~DataFolder() {
  if (lock_fd_ < 0) return;
  std::error_code ignored;
  // Removed while the lock is still held; afterwards the file could already be the next core's.
  std::filesystem::remove(dir_ / "run" / "engine-pids.json", ignored);
  ::close(lock_fd_);
}

}  // namespace devcore
