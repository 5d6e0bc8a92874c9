/*
 * Parses a timestamp in one pass from left to right and turns it into Unix seconds and
 * nanoseconds. The Reader holds the position, and the first part that does not fit ends the parse
 * with nothing. The shape is checked before the calendar ranges, and the day count runs only after
 * both, because it relies on a real month and day.
 */
#include "text/rfc3339.hpp"

#include <chrono>
#include <cstddef>

namespace text {
namespace {

// A cursor over text it does not own. A read that fails leaves the position where it was.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Exactly `width` ASCII digits.
  std::optional<int> digits(std::size_t width) {
    if (pos_ + width > text_.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const char c = text_[pos_ + i];
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    pos_ += width;
    return value;
  }

  bool take(std::string_view one_of) {
    if (pos_ >= text_.size() || one_of.find(text_[pos_]) == std::string_view::npos) return false;
    ++pos_;
    return true;
  }

  // Does not advance; the parser uses it to keep the offset's sign before take() consumes it.
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  bool at_end() const { return pos_ == text_.size(); }

  // Nanoseconds of a fraction after ".": at least one digit; digits past the ninth are dropped.
  std::optional<std::int32_t> fraction() {
    std::int32_t nanos = 0;
    std::size_t count = 0;
    for (; pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; ++pos_, ++count) {
      if (count < 9) nanos = nanos * 10 + (text_[pos_] - '0');
    }
    if (count == 0) return std::nullopt;
    // Pads to nine digits, so ".5" becomes 500000000.
    for (; count < 9; ++count) nanos *= 10;
    return nanos;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The month must already be 1 to 12, as it indexes the table.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && std::chrono::year(year).is_leap() ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  year -= month <= 2;
  // Division truncates toward zero, so negative years are shifted to round down: January of year 0
  // becomes year -1, era -1, year 399 of that era.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era of 400 years has 146097 days. For 1970-01-01 the year is 1969, era 4, day of era
  // 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

}  // namespace

std::optional<Instant> parse_rfc3339(std::string_view text) {
  Reader r(text);
  const auto year = r.digits(4);
  if (!year || !r.take("-")) return std::nullopt;
  const auto month = r.digits(2);
  if (!month || !r.take("-")) return std::nullopt;
  const auto day = r.digits(2);
  if (!day || !r.take("Tt ")) return std::nullopt;
  const auto hour = r.digits(2);
  if (!hour || !r.take(":")) return std::nullopt;
  const auto minute = r.digits(2);
  if (!minute || !r.take(":")) return std::nullopt;
  const auto second = r.digits(2);
  if (!second) return std::nullopt;
  std::int32_t nanos = 0;
  if (r.take(".")) {
    const auto fraction = r.fraction();
    if (!fraction) return std::nullopt;
    nanos = *fraction;
  }
  int offset_secs = 0;
  if (!r.take("Zz")) {
    const char sign = r.peek();
    if (!r.take("+-")) return std::nullopt;
    const auto offset_hour = r.digits(2);
    if (!offset_hour || !r.take(":")) return std::nullopt;
    const auto offset_minute = r.digits(2);
    if (!offset_minute || *offset_hour > 23 || *offset_minute > 59) return std::nullopt;
    offset_secs = (*offset_hour * 3600 + *offset_minute * 60) * (sign == '-' ? -1 : 1);
  }
  if (!r.at_end()) return std::nullopt;
  // The month test must stay ahead of days_in_month, which short-circuiting then shields from a
  // bad index.
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month)) {
    return std::nullopt;
  }
  // 60 is a leap second; it counts as the first second of the next minute.
  if (*hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  const std::int64_t days =
      days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
  // Local time is ahead of UTC by the offset, so it is subtracted: 1970-01-01T08:00:00+08:00 gives
  // 28800 - 28800 = 0.
  const std::int64_t secs = days * 86400 + *hour * 3600 + *minute * 60 + *second - offset_secs;
  return Instant{secs, nanos};
}

}  // namespace text
