#include "text/rfc3339.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ParseRfc3339, ReadsInstantsWithOffsetsAndFractions) {
  struct Case {
    std::string_view text;
    std::int64_t secs;
    std::int32_t nanos;
  } cases[] = {
      {"1970-01-01T00:00:00Z", 0, 0},
      {"2026-12-16T10:00:00+08:00", 1797386400, 0},
      {"2026-12-15T21:00:00-05:00", 1797386400, 0},
      {"2026-12-16t02:00:00z", 1797386400, 0},
      {"2026-12-16 02:00:00Z", 1797386400, 0},
      {"2026-12-16T02:00:00.5Z", 1797386400, 500'000'000},
      {"2026-12-16T02:00:00.123456789987Z", 1797386400, 123'456'789},
      {"2024-02-29T00:00:00Z", 1709164800, 0},
      {"1969-12-31T23:59:59Z", -1, 0},
      {"0000-01-01T00:00:00Z", -62167219200, 0},
      {"2016-12-31T23:59:60Z", 1483228800, 0},  // leap second
  };
  for (const auto& c : cases) {
    const auto instant = text::parse_rfc3339(c.text);
    ASSERT_TRUE(instant) << c.text;
    EXPECT_EQ(instant->secs, c.secs) << c.text;
    EXPECT_EQ(instant->nanos, c.nanos) << c.text;
  }
}

TEST(ParseRfc3339, RefusesWhatIsNotAnInstant) {
  for (std::string_view bad :
       {"", "yesterday", "2026-12-16", "2026-12-16T02:00:00",  // no offset
        "2026-02-29T00:00:00Z", "2026-13-01T00:00:00Z", "2026-00-10T00:00:00Z",
        "2026-04-31T00:00:00Z", "2026-12-16T24:00:00Z", "2026-12-16T10:60:00Z",
        "2026-12-16T10:00:00+24:00", "2026-12-16T10:00:00+0800", "2026-12-16T10:00:00.Z",
        "2026-12-16T10:00:00Z ", "+2026-12-16T10:00:00Z", "2026-1-16T10:00:00Z"}) {
    EXPECT_FALSE(text::parse_rfc3339(bad)) << bad;
  }
}

}  // namespace
