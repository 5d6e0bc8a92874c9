/*
 * Checks the texts that show moments and durations to the user: relative phrases, local dates and
 * lengths of time. Test inputs are written as RFC 3339 text and turned into milliseconds, and the
 * current time is passed in as a number, so results don't depend on when the tests run. Texts that
 * depend on the calendar are rendered once in each of two time zones, which shows that days and
 * years are cut at local midnight. The last tests cover the ends of the number types.
 */
#include "text/time_texts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/time_zone.hpp"
#include "text/local_time.hpp"
#include "text/rfc3339.hpp"

namespace {

constexpr auto kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr auto kInt64Max = std::numeric_limits<std::int64_t>::max();

// The text must be parseable, because the instant is read right after the check. The fraction is
// cut to whole milliseconds.
std::int64_t ms(std::string_view rfc3339) {
  const auto instant = text::parse_rfc3339(rfc3339);
  EXPECT_TRUE(instant) << rfc3339;
  return instant->secs * 1000 + instant->nanos / 1'000'000;
}

// One input, the text expected in each of two zones: Shanghai (UTC+8 all year) and New York
// (daylight saving from 2026-03-08 02:00 to 2026-11-01 02:00 local time).
struct ZoneRow {
  // Rows leave now empty when their renderer does not use it.
  std::string_view ts, now, shanghai, new_york;
};

// Runs all rows in one zone and then in the other. The pointer to member picks the column of
// expected texts that belongs to the zone, and the zone setting lives for one pass of the outer
// loop.
template <typename Render>
void expect_in_both_zones(const std::vector<ZoneRow>& rows, Render render) {
  for (const auto& [zone, pick] :
       {std::pair{"Asia/Shanghai", &ZoneRow::shanghai}, {"America/New_York", &ZoneRow::new_york}}) {
    support::ScopedTimeZone tz(zone);
    for (const auto& row : rows) {
      EXPECT_EQ(render(row), row.*pick) << zone << " ts " << row.ts << " now " << row.now;
    }
  }
}

TEST(TimeGroupLabel, ThresholdsOfTheFirstHour) {
  // A negative age is a moment in the future, as when two clocks disagree, and it reads as "just
  // now". The label changes at exactly 60'000 ms.
  const std::int64_t now = ms("2026-12-16T10:00:00+08:00");
  struct Case {
    std::int64_t age_ms;
    std::string_view label;
  } cases[] = {{-5'000, "刚刚"}, {59'999, "刚刚"}, {60'000, "1 小时内"}, {3'599'999, "1 小时内"}};
  for (const auto& c : cases) EXPECT_EQ(text::time_group_label(now - c.age_ms, now), c.label);
}

TEST(TimeGroupLabel, DaysFollowTheLocalCalendar) {
  // In the first row New York's clock shows 10:00 and 12:00 on the same day, so the same two hours
  // that cross midnight in Shanghai read as "today" there.
  expect_in_both_zones(
      {
          // Two hours old, but before local midnight in Shanghai.
          {"2026-12-15T23:00:00+08:00", "2026-12-16T01:00:00+08:00", "昨天", "今天"},
          {"2026-12-16T00:30:00+08:00", "2026-12-16T10:00:00+08:00", "今天", "今天"},
          {"2026-12-14T23:59:00+08:00", "2026-12-16T00:30:00+08:00", "更早", "昨天"},
          // Just after midnight following New York's 23-hour day: 24 hours back is two days back.
          {"2026-03-08T12:00:00-04:00", "2026-03-09T00:30:00-04:00", "今天", "昨天"},
          // The 25-hour day when New York leaves daylight saving.
          {"2026-11-01T00:30:00-04:00", "2026-11-02T00:30:00-05:00", "昨天", "昨天"},
      },
      [](const ZoneRow& r) { return std::string(text::time_group_label(ms(r.ts), ms(r.now))); });
}

TEST(AgoText, RelativeTextsBelowADay) {
  // Seconds are counted from 5 s on, and each unit is cut, not rounded: 59'999 ms is still 59
  // seconds and 3'599'999 ms still 59 minutes.
  const std::int64_t now = ms("2026-12-16T10:00:00+08:00");
  struct Case {
    std::int64_t age_ms;
    std::string_view text;
  } cases[] = {
      {-60'000, "刚刚"},       {4'999, "刚刚"},           {5'000, "5 秒前"},
      {59'999, "59 秒前"},     {60'000, "1 分钟前"},      {3'599'999, "59 分钟前"},
      {3'600'000, "1 小时前"}, {86'399'999, "23 小时前"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::ago_text(now - c.age_ms, now), c.text) << c.age_ms;
}

TEST(AgoText, OlderTimesReadAsLocalDates) {
  // Yesterday keeps the clock time, an earlier day of the same local year shows month, day and
  // clock, and a day of another local year shows the full date without a clock.
  expect_in_both_zones(
      {
          // 31.5 hours across the start of daylight saving: the local clock skipped an hour.
          {"2026-03-08T01:30:00-05:00", "2026-03-09T10:00:00-04:00", "昨天 14:30", "昨天 01:30"},
          {"2026-01-05T08:07:00+08:00", "2026-12-16T10:00:00+08:00", "01-05 08:07", "01-04 19:07"},
          // Last year in Shanghai, yesterday in New York.
          {"2025-12-31T23:30:00+08:00", "2026-01-02T12:00:00+08:00", "2025-12-31", "昨天 10:30"},
      },
      [](const ZoneRow& r) { return text::ago_text(ms(r.ts), ms(r.now)); });
}

TEST(AgoOrDate, RelativeThenFullLocalDate) {
  const std::int64_t now = ms("2026-12-16T02:00:00Z");
  // The moment is given in seconds as a double while now is in milliseconds, hence the division by
  // 1000.
  const double now_secs = static_cast<double>(now) / 1000;
  EXPECT_EQ(text::ago_or_date(std::nullopt, now), "—");
  struct Case {
    double age_secs;
    std::string_view text;
  } cases[] = {{-100, "刚刚"},      {59.9, "刚刚"},     {60, "1 分钟前"},
               {3599, "59 分钟前"}, {3600, "1 小时前"}, {86399, "23 小时前"}};
  for (const auto& c : cases) EXPECT_EQ(text::ago_or_date(now_secs - c.age_secs, now), c.text);
  // Both rows are at least 24 hours old, the first by exactly that much, so the relative text ends
  // at 86'400 s. The .999 in the second row is dropped and does not round up to 10:00:00.
  expect_in_both_zones(
      {{"2026-12-15T02:00:00Z", "", "2026/12/15 10:00:00", "2026/12/14 21:00:00"},
       {"2026-12-15T01:59:59.999Z", "", "2026/12/15 09:59:59", "2026/12/14 20:59:59"}},
      [&](const ZoneRow& r) {
        return text::ago_or_date(static_cast<double>(ms(r.ts)) / 1000, now);
      });
}

TEST(DeviceLastSeen, OnlineNeverSeenAndUnreadable) {
  const std::int64_t now = ms("2026-12-16T10:00:00+08:00");
  // The online flag decides before the timestamp is looked at, so unreadable text does no harm
  // here. For an offline device such text is shown as written, after the prefix.
  EXPECT_EQ(text::device_last_seen(true, "not a time", now), "当前在线");
  EXPECT_EQ(text::device_last_seen(false, std::nullopt, now), "从未连接");
  EXPECT_EQ(text::device_last_seen(false, "", now), "从未连接");
  EXPECT_EQ(text::device_last_seen(false, "昨天晚上", now), "最后在线 昨天晚上");
}

TEST(DeviceLastSeen, RelativeThenLocalDay) {
  // Relative text ends at one hour; from there the local day decides the form. The last row,
  // 20:00Z on 31 December, is already 04:00 on 1 January in Shanghai and so in the current year,
  // while New York still has the old year and shows the full date.
  const std::string_view now = "2026-12-16T10:00:00+08:00";
  expect_in_both_zones(
      {
          {"2026-12-16T10:00:30+08:00", now, "最后在线 刚刚", "最后在线 刚刚"},
          // 59.5 s truncates to 59: still "just now".
          {"2026-12-16T09:59:00.5+08:00", now, "最后在线 刚刚", "最后在线 刚刚"},
          {"2026-12-16T09:59:00+08:00", now, "最后在线 1 分钟前", "最后在线 1 分钟前"},
          {"2026-12-16T09:00:01+08:00", now, "最后在线 59 分钟前", "最后在线 59 分钟前"},
          {"2026-12-16T09:00:00+08:00", now, "最后在线 今天 09:00", "最后在线 今天 20:00"},
          {"2026-12-15T08:00:00+08:00", now, "最后在线 昨天 08:00", "最后在线 昨天 19:00"},
          {"2026-12-01T08:00:00Z", now, "最后在线 12-01 16:00", "最后在线 12-01 03:00"},
          {"2025-12-31T20:00:00Z", now, "最后在线 01-01 04:00", "最后在线 2025-12-31"},
      },
      [](const ZoneRow& r) { return text::device_last_seen(false, r.ts, ms(r.now)); });
}

TEST(DurationMsText, UnitsAndRounding) {
  // The unit is chosen before rounding, so 9'999 ms stays in the one-decimal form as "10.0 s" and
  // 59'600 ms reads "60 s". From a minute on, the total is rounded before it is split: 119'600 ms
  // becomes 120 s, hence 2 minutes and 0 seconds, not 1 minute and 60. Negative lengths count as
  // 0.
  struct Case {
    std::optional<std::int64_t> ms;
    std::string_view text;
  } cases[] = {
      {std::nullopt, "—"},    {-5, "0 ms"},          {999, "999 ms"},
      {1'000, "1.0 s"},       {1'500, "1.5 s"},      {9'999, "10.0 s"},
      {10'000, "10 s"},       {10'500, "11 s"},      {59'499, "59 s"},
      {59'600, "60 s"},       {60'000, "1 分 0 秒"}, {119'499, "1 分 59 秒"},
      {119'600, "2 分 0 秒"}, {kInt64Min, "0 ms"},   {kInt64Max, "153722867280912 分 56 秒"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::duration_ms_text(c.ms), c.text);
}

TEST(JobElapsedText, PrefersDurationAndClampsHugeNumbers) {
  // A duration wins over the elapsed seconds, as 1'499.9 ms does over 100 s. It is rounded to
  // whole seconds (59'500 ms gives 60 s), while elapsed seconds are cut (59.99 gives 59). Huge
  // values are held to the 64-bit range after the change to seconds: 153722867280912930 minutes
  // and 7 seconds are 9223372036854775807 s. NaN counts as 0.
  struct Case {
    std::optional<double> duration_ms, elapsed_secs;
    std::string_view text;
  } cases[] = {
      {std::nullopt, std::nullopt, "—"},
      {59'500, std::nullopt, "1 分 0 秒"},
      {1'499.9, 100, "1 秒"},
      {std::nullopt, 59.99, "59 秒"},
      {std::nullopt, 61, "1 分 1 秒"},
      {1e300, std::nullopt, "153722867280912930 分 7 秒"},
      {std::nullopt, -1e300, "-9223372036854775808 秒"},
      {std::nullopt, std::numeric_limits<double>::quiet_NaN(), "0 秒"},
  };
  for (const auto& c : cases) {
    api::ActivityJob job;
    job.duration_ms = c.duration_ms;
    job.elapsed_secs = c.elapsed_secs;
    EXPECT_EQ(text::job_elapsed_text(job), c.text);
  }
}

TEST(FormatLocalTime, Rfc3339InLocalTime) {
  EXPECT_EQ(text::format_local_time(std::nullopt), "—");
  EXPECT_EQ(text::format_local_time(""), "—");
  // Text that cannot be read as a moment comes back unchanged: 2026 has no 29 February, the second
  // text lacks an offset, and the third is no timestamp.
  for (std::string_view bad : {"2026-02-29T00:00:00Z", "2026-03-08T03:30:00", "昨天"}) {
    EXPECT_EQ(text::format_local_time(bad), bad);
  }
  expect_in_both_zones(
      {{"2026-03-08T03:30:00-04:00", "", "2026/03/08 15:30:00", "2026/03/08 03:30:00"},
       {"2026-07-01T12:00:00.999Z", "", "2026/07/01 20:00:00", "2026/07/01 08:00:00"}},
      [](const ZoneRow& r) { return text::format_local_time(r.ts); });
}

TEST(FormatLocalTimeDashed, FollowsDaylightSavingAndFloorsNegativeTimes) {
  // The last row lies one millisecond before the epoch. Cutting toward zero would give second 0
  // and show 08:00:00 in Shanghai, so the division has to round down.
  expect_in_both_zones(
      {
          // 07:30Z on 2026-03-08: New York's clock jumped from 02:00 to 03:00 at 07:00Z.
          {"2026-03-08T07:30:00Z", "", "2026-03-08 15:30:00", "2026-03-08 03:30:00"},
          // The hour that New York lives twice on 2026-11-01.
          {"2026-11-01T05:30:00Z", "", "2026-11-01 13:30:00", "2026-11-01 01:30:00"},
          {"2026-11-01T06:30:00Z", "", "2026-11-01 14:30:00", "2026-11-01 01:30:00"},
          {"1969-12-31T23:59:59.999Z", "", "1970-01-01 07:59:59", "1969-12-31 18:59:59"},
      },
      [](const ZoneRow& r) { return text::format_local_time_dashed(ms(r.ts)); });
}

// Numbers at the ends of their types must give a text, never undefined behaviour; timestamps
// outside the calendar read as the current time.
TEST(TimeTexts, OutOfRangeNumbersGiveATextAndTheCurrentTime) {
  support::ScopedTimeZone tz("America/New_York");
  const std::int64_t now = ms("2026-12-16T10:00:00+08:00");
  for (std::int64_t extreme : {kInt64Min, kInt64Max}) {
    EXPECT_FALSE(text::ago_text(extreme, now).empty());
    EXPECT_FALSE(text::ago_text(now, extreme).empty());
    EXPECT_FALSE(text::time_group_label(extreme, now).empty());
    EXPECT_FALSE(text::time_group_label(now, extreme).empty());
    EXPECT_FALSE(text::device_last_seen(false, "2026-12-16T09:00:00Z", extreme).empty());

    // The clock may move on to the next second while the text is made, so it is read before and
    // after, and either reading is accepted.
    const auto before = text::format_local_time_dashed(text::wall_clock_ms());
    const auto shown = text::format_local_time_dashed(extreme);
    const auto after = text::format_local_time_dashed(text::wall_clock_ms());
    EXPECT_TRUE(shown == before || shown == after) << shown;
  }
  for (double extreme : {1e300, -1e300, std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_FALSE(text::ago_or_date(extreme, now).empty()) << extreme;
  }
  // A moment far in the future reads like one slightly ahead of now.
  EXPECT_EQ(text::ago_or_date(1e300, now), "刚刚");
}

}  // namespace

namespace {

TEST(RelativeTime, RoundsMinutesAndWholeHoursAndDays) {
  // Minutes are rounded with a least value of 1, hours and days are cut, and leftover hours are
  // shown beside days unless they are 0. A moment equal to now takes the wording for the future.
  const std::int64_t now = ms("2026-12-16T12:00:00Z");
  const struct {
    std::string_view at;
    std::string_view expected;
  } rows[] = {
      {"2026-12-16T11:59:30Z", "1 分钟前"},          // 30 s ago rounds up to the least
      {"2026-12-16T12:00:00Z", "1 分钟后"},          // now itself
      {"2026-12-16T11:57:30Z", "3 分钟前"},          // 2.5 min: halves away from zero
      {"2026-12-16T10:30:00Z", "1 小时前"},          // 90 min
      {"2026-12-15T11:00:00Z", "1 天 1 小时前"},     // 25 h
      {"2026-12-15T11:40:00Z", "1 天前"},            // 24 h 20 min
      {"2026-12-16T14:00:00+01:00", "1 小时后"},     // an offset counts
      {"2027-01-15T12:00:00Z", "30 天后"},
      {"abc", "abc"},
      {"", "—"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(text::relative_time(row.at, now), row.expected) << row.at;
  }
  // The true difference does not fit in 64 bits and is held at the largest value,
  // 9223372036854775807 ms, which is 106751991167 days and 7 hours.
  EXPECT_EQ(text::relative_time("2026-12-16T12:00:00Z", kInt64Min), "106751991167 天 7 小时后")
      << "a far-off now saturates";
}

}  // namespace
