#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <variant>

namespace halvane::ui::state {

namespace download {
struct Idle {};
struct Downloading {
  std::optional<std::uint64_t> total;
  std::uint64_t received = 0;
  std::chrono::steady_clock::time_point started;
  std::chrono::steady_clock::time_point last_progress;
};
// The staged update was handed to the host.
struct Installing {};
struct Failed {
  QString text;
};
}  // namespace download

using DownloadState =
    std::variant<download::Idle, download::Downloading, download::Installing, download::Failed>;

}  // namespace halvane::ui::state
