/*
 * Turns timestamps and durations into short Chinese labels. The relative labels measure the gap
 * between an instant and the caller's now, and several switch to local calendar comparisons once
 * that gap is long enough. RFC 3339 input is parsed first, and text that does not parse is still
 * shown. Floating-point seconds pass through clamp_to_i64 before they become integers for display
 * as dates or job times. No state is kept between calls.
 */
#include "text/time_texts.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

#include "text/local_time.hpp"
#include "text/number_clamp.hpp"
#include "text/rfc3339.hpp"

namespace text {
namespace {

constexpr std::int64_t kMinuteMs = 60'000;
constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kDayMs = 86'400'000;

// The result is cut at 127 bytes. Argument types must match the pattern exactly, which is why
// callers cast to long long for %lld.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, pattern, args...);
  return buffer;
}

std::string month_day_time(const std::tm& local) {
  return format("%02d-%02d ", local.tm_mon + 1, local.tm_mday) + hour_minute(local);
}

std::string full_date(const std::tm& local) {
  return format("%d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string minutes_seconds(std::int64_t secs) {
  return format("%lld 分 %lld 秒", static_cast<long long>(secs / 60),
                static_cast<long long>(secs % 60));
}

// Whole seconds of a millisecond count, half away from zero.
std::int64_t rounded_secs(std::int64_t ms) {
  // The remainder takes the sign of ms, so -1500 splits into -1 and -500 and rounds to -2. Adding
  // 500 before dividing could overflow near the limits.
  const std::int64_t rest = ms % 1000;
  return ms / 1000 + (rest >= 500 ? 1 : rest <= -500 ? -1 : 0);
}

}  // namespace

std::string_view time_group_label(std::int64_t ts_ms, std::int64_t now_ms) {
  const std::int64_t d = elapsed_ms(ts_ms, now_ms);
  // A timestamp ahead of now gives a negative gap and lands here too. Elapsed checks come before
  // calendar ones, so 23:50 seen at 00:10 counts as within the hour, not as yesterday.
  if (d < kMinuteMs) return "刚刚";
  if (d < kHourMs) return "1 小时内";
  const std::tm ts = local_time_of_ms(ts_ms);
  const std::tm now = local_time_of_ms(now_ms);
  if (same_local_day(ts, now)) return "今天";
  if (is_previous_local_day(ts, now)) return "昨天";
  return "更早";
}

std::int64_t elapsed_ms(std::int64_t ts_ms, std::int64_t now_ms) {
  std::int64_t d = 0;
  // The difference can overflow only when the signs differ, so the sign of now alone tells which
  // limit was passed.
  if (__builtin_sub_overflow(now_ms, ts_ms, &d)) {
    return now_ms < 0 ? std::numeric_limits<std::int64_t>::min()
                      : std::numeric_limits<std::int64_t>::max();
  }
  return d;
}

std::string ago_text(std::int64_t ts_ms, std::int64_t now_ms) {
  const std::int64_t d = elapsed_ms(ts_ms, now_ms);
  if (d < 5'000) return "刚刚";
  const auto count = [](std::int64_t n) { return static_cast<long long>(n); };
  if (d < kMinuteMs) return format("%lld 秒前", count(d / 1000));
  if (d < kHourMs) return format("%lld 分钟前", count(d / kMinuteMs));
  if (d < kDayMs) return format("%lld 小时前", count(d / kHourMs));
  const std::tm ts = local_time_of_ms(ts_ms);
  const std::tm now = local_time_of_ms(now_ms);
  // A gap of a day or more can still fall on the previous date: 08:00 yesterday seen at 20:00
  // today is 36 hours.
  if (is_previous_local_day(ts, now)) return "昨天 " + hour_minute(ts);
  if (ts.tm_year == now.tm_year) return month_day_time(ts);
  return full_date(ts);
}

std::string ago_or_date(std::optional<double> ts_secs, std::int64_t now_ms) {
  if (!ts_secs) return std::string(kUnknownValue);
  const double g = static_cast<double>(now_ms) / 1000.0 - *ts_secs;
  if (g < 60) return "刚刚";
  if (g < 3600) return format("%lld 分钟前", static_cast<long long>(g / 60));
  if (g < 86400) return format("%lld 小时前", static_cast<long long>(g / 3600));
  return format_local_ms(clamp_to_i64(*ts_secs * 1000), "%Y/%m/%d %H:%M:%S");
}

std::string device_last_seen(bool online, std::optional<std::string_view> last_seen_at,
                             std::int64_t now_ms) {
  if (online) return "当前在线";
  if (!last_seen_at || last_seen_at->empty()) return "从未连接";
  const auto seen = parse_rfc3339(*last_seen_at);
  if (!seen) return "最后在线 " + std::string(*last_seen_at);
  // Whole seconds from the seen instant to now, truncated toward zero.
  std::int64_t now_secs = now_ms / 1000;
  std::int64_t now_rest_ms = now_ms % 1000;
  // Division truncates toward zero, so a now before 1970 is shifted to a non-negative remainder:
  // -1 ms becomes second -1 plus 999 ms.
  if (now_rest_ms < 0) {
    now_rest_ms += 1000;
    --now_secs;
  }
  const std::int64_t now_nanos = now_rest_ms * 1'000'000;
  std::int64_t d = now_secs - seen->secs;
  const std::int64_t nanos = now_nanos - seen->nanos;
  // Corrects the seconds when the two parts have opposite signs. Seen at 40.9 s with now at 100.2
  // s, 60 and -0.7 become 59, which is still under a minute.
  if (d > 0 && nanos < 0) --d;
  if (d < 0 && nanos > 0) ++d;
  std::string inner;
  const std::tm t = local_time_of_ms(seen->secs * 1000 + seen->nanos / 1'000'000);
  const std::tm now = local_time_of_ms(now_ms);
  // Under an hour the gap alone decides, even across midnight; after that the local date picks the
  // wording.
  if (d < 60) {
    inner = "刚刚";
  } else if (d < 3600) {
    inner = format("%lld 分钟前", static_cast<long long>(d / 60));
  } else if (same_local_day(t, now)) {
    inner = "今天 " + hour_minute(t);
  } else if (is_previous_local_day(t, now)) {
    inner = "昨天 " + hour_minute(t);
  } else if (t.tm_year == now.tm_year) {
    inner = month_day_time(t);
  } else {
    inner = full_date(t);
  }
  return "最后在线 " + inner;
}

std::string duration_ms_text(std::optional<std::int64_t> ms) {
  if (!ms) return std::string(kUnknownValue);
  if (*ms < 1000) return format("%lld ms", static_cast<long long>(*ms < 0 ? 0 : *ms));
  if (*ms < 10'000) return format("%.1f s", static_cast<double>(*ms) / 1000.0);
  // Ties round away from zero, as the minute form below does (10 500 ms reads "11 s").
  if (*ms < 60'000) return format("%lld s", static_cast<long long>(rounded_secs(*ms)));
  return minutes_seconds(rounded_secs(*ms));
}

std::string job_elapsed_text(const api::ActivityJob& job) {
  std::int64_t secs = 0;
  // duration_ms wins when both values are present. It is rounded, so 61 500 ms gives 62 and reads
  // "1 分 2 秒", while elapsed_secs just loses its fraction.
  if (job.duration_ms) {
    secs = clamp_to_i64(std::round(*job.duration_ms / 1000.0));
  } else if (job.elapsed_secs) {
    secs = clamp_to_i64(std::trunc(*job.elapsed_secs));
  } else {
    return std::string(kUnknownValue);
  }
  if (secs < 60) return format("%lld 秒", static_cast<long long>(secs));
  return minutes_seconds(secs);
}

std::string format_local_time(std::optional<std::string_view> rfc3339) {
  if (!rfc3339 || rfc3339->empty()) return std::string(kUnknownValue);
  const auto instant = parse_rfc3339(*rfc3339);
  if (!instant) return std::string(*rfc3339);
  return format_local_ms(instant->secs * 1000, "%Y/%m/%d %H:%M:%S");
}

std::string format_local_time_dashed(std::int64_t ms) {
  return format_local_ms(ms, "%Y-%m-%d %H:%M:%S");
}

std::string relative_time(std::string_view rfc3339, std::int64_t now_ms) {
  if (rfc3339.empty()) return std::string(kUnknownValue);
  const auto instant = parse_rfc3339(rfc3339);
  if (!instant) return std::string(rfc3339);
  constexpr std::int64_t kMinute = 60'000, kHour = 60 * kMinute, kDay = 24 * kHour;
  const std::int64_t at = instant->secs * 1000 + instant->nanos / 1'000'000;
  constexpr std::int64_t kFar = std::numeric_limits<std::int64_t>::max();
  // A "now" far off either way saturates instead of overflowing.
  std::int64_t d = 0;
  if (__builtin_sub_overflow(at, now_ms, &d)) d = at < now_ms ? -kFar : kFar;
  // The lowest 64-bit value has no positive counterpart, so it becomes kFar instead of being
  // negated.
  const std::int64_t m = d < -kFar ? kFar : d < 0 ? -d : d;
  std::string amount;
  if (m < kHour) {
    // Minutes round to the nearest with a floor of one: 90 s gives (90 000 + 30 000) / 60 000 = 2,
    // and 10 s still gives 1.
    amount = std::to_string(std::max<std::int64_t>(1, (m + kMinute / 2) / kMinute)) + " 分钟";
  } else if (m < kDay) {
    amount = std::to_string(m / kHour) + " 小时";
  } else if (m % kDay < kHour) {
    amount = std::to_string(m / kDay) + " 天";
  } else {
    // Days and hours are cut, not rounded: 27 h 50 min reads "1 天 3 小时".
    amount = std::to_string(m / kDay) + " 天 " + std::to_string(m % kDay / kHour) + " 小时";
  }
  return amount + (d < 0 ? "前" : "后");
}

}  // namespace text
