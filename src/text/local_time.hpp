#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// The computer's local calendar through the C library, so the TZ rules (daylight saving
// included) apply at each instant. Tests change the zone with TZ and tzset().
namespace text {

std::int64_t wall_clock_ms();

// Local calendar fields of a millisecond timestamp. A timestamp outside the calendar range
// (about 8 000 years around 1970) is replaced by the current local time.
std::tm local_time_of_ms(std::int64_t ms);

// strftime of the local time of a millisecond timestamp.
std::string format_local_ms(std::int64_t ms, const char* format);

// "HH:MM" of a local time.
std::string hour_minute(const std::tm& local);

bool same_local_day(const std::tm& a, const std::tm& b);
// a falls on the calendar day before b's local date.
bool is_previous_local_day(const std::tm& a, const std::tm& b);

bool same_local_day(std::int64_t a_ms, std::int64_t b_ms);
bool is_previous_local_day(std::int64_t a_ms, std::int64_t b_ms);

}  // namespace text
