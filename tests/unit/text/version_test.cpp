#include "text/version.hpp"

#include <gtest/gtest.h>

namespace {

TEST(IsOlderVersion, ComparesTheFirstThreeNumbers) {
  struct Case {
    std::string_view a, b;
    bool a_older, b_older;
  } cases[] = {
      {"v0.0.55", "0.0.56", true, false},
      {"1.2", "1.2.0", false, false},
      {"1.2.3-beta", "1.2.3", false, false},
      {"1.2.3+build.9", "1.2.3", false, false},
      {"1.9", "1.10", true, false},
      {"vv1.0.0", "0.9.9", false, true},
      {"V1.0.0", "0.0.1", true, false},  // only lower-case "v" is dropped; "V1" reads as 0
      {"1.x.3", "1.0.3", false, false},  // a piece that is not a number counts as 0
      {"1..3", "1.0.3", false, false},
      {" 1.0.0", "0.0.1", true, false},  // pieces are not trimmed
      {"18446744073709551615", "18446744073709551614", false, true},
      {"18446744073709551616", "0.0.1", true, false},  // too large counts as 0
      {"1.2.3.9", "1.2.3.1", false, false},
      {"", "0.0.0", false, false},
      {"0.0.55", "", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::is_older_version(c.a, c.b), c.a_older) << c.a << " < " << c.b;
    EXPECT_EQ(text::is_older_version(c.b, c.a), c.b_older) << c.b << " < " << c.a;
  }
}

TEST(ParseVersion, IsTrueOnlyForANewerCandidate) {
  EXPECT_FALSE(text::parse_version("0.0.55", "v0.0.55"));
  EXPECT_TRUE(text::parse_version("0.0.55", "vv1.0.0"));
  EXPECT_FALSE(text::parse_version("0.0.56", "0.0.55"));
}

}  // namespace
