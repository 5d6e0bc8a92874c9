#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace devcore {

// The core's hold on its data folder for the life of the process: `core.lock` locked, a fresh
// bearer token in `local_api_token` (0600) and `run/engine-pids.json`, which stays behind only
// when the core did not end cleanly.
class DataFolder {
 public:
  enum class Failure { Unusable, Busy };

  static std::expected<DataFolder, std::pair<Failure, std::string>> claim(
      const std::filesystem::path& dir, std::uint32_t lock_budget_ms);
  DataFolder(DataFolder&& other) noexcept;
  DataFolder& operator=(DataFolder&&) = delete;
  ~DataFolder();

  const std::filesystem::path& dir() const { return dir_; }
  const std::string& token() const { return token_; }

 private:
  DataFolder(std::filesystem::path dir, int lock_fd, std::string token)
      : dir_(std::move(dir)), lock_fd_(lock_fd), token_(std::move(token)) {}

  std::filesystem::path dir_;
  int lock_fd_ = -1;
  std::string token_;
};

// Writes a private file (0600) whole, through a temporary file and a rename.
std::expected<void, std::string> write_private_file(const std::filesystem::path& path,
                                                    std::string_view content);

}  // namespace devcore
