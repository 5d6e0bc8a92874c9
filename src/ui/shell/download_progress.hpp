#pragma once

#include <QString>
#include <optional>

#include "ui/state/download_state.hpp"

namespace halvane::ui::shell {

// What the update dialog shows while the installer downloads.
struct DownloadProgress {
  // None: the bar runs indeterminately (unknown or zero total).
  std::optional<int> percent;
  // "45% · 5.2 MB / 11.6 MB"
  QString size_text;
  // "下载完成，正在校验…", "1.2 MB/s · 剩余约 30 秒" or "连接中…"
  QString status_text;
  bool operator==(const DownloadProgress&) const = default;
};

DownloadProgress download_progress(const state::download::Downloading& d);

}  // namespace halvane::ui::shell
