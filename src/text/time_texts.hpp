#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/activity.hpp"

// Relative times, day groups, clock times and durations in the computer's local time zone.
// "now" is always an argument, so one render measures every row against the same instant.
namespace text {

inline constexpr std::string_view kUnknownValue = "—";

// "刚刚", "1 小时内", "今天", "昨天" or "更早".
std::string_view time_group_label(std::int64_t ts_ms, std::int64_t now_ms);

// now − ts without overflow: timestamps from the core may hold any 64-bit value.
std::int64_t elapsed_ms(std::int64_t ts_ms, std::int64_t now_ms);

std::string ago_text(std::int64_t ts_ms, std::int64_t now_ms);

// Seconds since the epoch (jobs); callers pass the wall clock as now.
std::string ago_or_date(std::optional<double> ts_secs, std::int64_t now_ms);

std::string device_last_seen(bool online, std::optional<std::string_view> last_seen_at,
                             std::int64_t now_ms);

// An RFC 3339 time relative to now: "5 分钟前", "2 小时后", "1 天 3 小时前"; never "0 分钟"
// (now itself reads "1 分钟后"). "—" for an empty text; a text that is not a time comes back
// unchanged.
std::string relative_time(std::string_view rfc3339, std::int64_t now_ms);

std::string duration_ms_text(std::optional<std::int64_t> ms);

std::string job_elapsed_text(const api::ActivityJob& job);

// RFC 3339 text as "%Y/%m/%d %H:%M:%S" local time; an invalid text comes back unchanged.
std::string format_local_time(std::optional<std::string_view> rfc3339);

std::string format_local_time_dashed(std::int64_t ms);

}  // namespace text
