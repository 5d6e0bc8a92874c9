#include "text/local_time.hpp"

#include <chrono>
#include <cstdio>

namespace text {
namespace {

// 10000-01-01T00:00:00Z; the same distance before the epoch bounds the other side.
constexpr std::int64_t kCalendarLimitMs = 253402300800000;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::int64_t wall_clock_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::tm local_time_of_ms(std::int64_t ms) {
  if (ms <= -kCalendarLimitMs || ms >= kCalendarLimitMs) ms = wall_clock_ms();
  const auto secs = static_cast<std::time_t>(floor_div(ms, 1000));
  std::tm local{};
  localtime_r(&secs, &local);
  return local;
}

std::string format_local_ms(std::int64_t ms, const char* format) {
  const std::tm local = local_time_of_ms(ms);
  char buffer[64];
  const std::size_t length = std::strftime(buffer, sizeof buffer, format, &local);
  return std::string(buffer, length);
}

std::string hour_minute(const std::tm& local) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", local.tm_hour, local.tm_min);
  return buffer;
}

bool same_local_day(const std::tm& a, const std::tm& b) {
  return a.tm_year == b.tm_year && a.tm_yday == b.tm_yday;
}

// The calendar day before b, not the date 24 hours earlier: after a 23-hour day (the start of
// daylight saving) those differ for an hour past midnight.
bool is_previous_local_day(const std::tm& a, const std::tm& b) {
  if (b.tm_yday > 0) return a.tm_year == b.tm_year && a.tm_yday == b.tm_yday - 1;
  const int previous_year = b.tm_year - 1;
  return a.tm_year == previous_year &&
         a.tm_yday == (std::chrono::year(previous_year + 1900).is_leap() ? 365 : 364);
}

bool same_local_day(std::int64_t a_ms, std::int64_t b_ms) {
  return same_local_day(local_time_of_ms(a_ms), local_time_of_ms(b_ms));
}

bool is_previous_local_day(std::int64_t a_ms, std::int64_t b_ms) {
  return is_previous_local_day(local_time_of_ms(a_ms), local_time_of_ms(b_ms));
}

}  // namespace text
