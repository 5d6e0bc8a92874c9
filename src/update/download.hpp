#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "update/update_offer.hpp"

// Downloading the offered installer into the private download folder.
namespace update {

struct DownloadProgress {
  std::uint64_t received = 0;
  std::optional<std::uint64_t> expected;  // the size the download is held against

  bool operator==(const DownloadProgress&) const = default;
};

// Receives progress on the downloading thread: the first (0, expected), at most one every
// 100 ms, and the last (received, expected). A receiver that is gone drops them.
using ProgressSink = std::function<void(const DownloadProgress&)>;

// An installer may have at most this many bytes, exactly this many included.
inline constexpr std::uint64_t kMaxInstallerBytes = 256ull * 1024 * 1024;

// "HalvaneRemote-update" in the private temporary folder.
std::expected<std::filesystem::path, std::string> update_download_dir();

// Downloads the installer, checks its signature and only then saves it as
// <download folder>/<installer file name>, flushed. Blocking. The failure is the user's text.
std::expected<std::filesystem::path, std::string> download_update(const UpdateOffer& offer,
                                                                  const ProgressSink& progress);

}  // namespace update
