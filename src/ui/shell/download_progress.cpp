/*
 * Turns byte counts and two timestamps of a running download into the percentage and texts of the
 * update dialog. It reads no clock and keeps no state, so equal input gives equal output. Speed is
 * the average since the start, not a momentary rate.
 */
#include "ui/shell/download_progress.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace halvane::ui::shell {
namespace {

QString megabytes(double bytes) { return QString::number(bytes / 1048576.0, 'f', 1); }

QString time_left(double seconds) {
  if (seconds < 60) {
    // Never shows zero: 0.3 s left reads as 1 second.
    const long whole = std::max(std::lround(seconds), 1L);
    return QStringLiteral(" · 剩余约 %1 秒").arg(whole);
  }
  // Rounds up, so 61 s reads as 2 minutes.
  return QStringLiteral(" · 剩余约 %1 分钟").arg(static_cast<long>(std::ceil(seconds / 60)));
}

}  // namespace

DownloadProgress download_progress(const state::download::Downloading& d) {
  DownloadProgress out;
  const bool known = d.total && *d.total > 0;
  if (known) {
    // Integer division rounds down: 999 of 1000 bytes is 99. The cap covers more bytes received
    // than announced.
    out.percent = int(std::min<std::uint64_t>(d.received * 100 / *d.total, 100));
  }
  const auto since_start = d.last_progress > d.started ? d.last_progress - d.started
                                                       : std::chrono::steady_clock::duration{};
  const double interval = std::chrono::duration<double>(since_start).count();
  std::optional<double> speed, seconds_left;
  // 10485760 bytes in 5 s give 2.0 MB/s; with 20971520 bytes to go, 10 s are left.
  if (interval > 0.5 && d.received >= 1) {
    speed = double(d.received) / interval;
    if (d.total && *speed > 0) {
      const double rest = d.received >= *d.total ? 0.0 : double(*d.total - d.received);
      seconds_left = rest / *speed;
    }
  }
  out.size_text =
      QStringLiteral("%1 · %2 MB%3")
          .arg(out.percent ? QStringLiteral("%1%").arg(*out.percent) : QStringLiteral("—"),
               megabytes(double(d.received)),
               d.total ? QStringLiteral(" / %1 MB").arg(megabytes(double(*d.total))) : QString());
  if (out.percent && d.received >= *d.total) {
    out.status_text = QStringLiteral("下载完成，正在校验…");
  } else if (speed) {
    out.status_text = QStringLiteral("%1 MB/s").arg(megabytes(std::trunc(*speed)));
    if (seconds_left) out.status_text += time_left(*seconds_left);
  } else {
    out.status_text = QStringLiteral("连接中…");
  }
  return out;
}

}  // namespace halvane::ui::shell
