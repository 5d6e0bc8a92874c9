/*
 * Runs each input through both utf8_lossy and is_valid_utf8, so the repaired text and the verdict
 * are checked together.
 */
#include "base/utf8_lossy.hpp"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(Utf8Lossy, ReplacesEachBrokenSequenceOnceAndKeepsWhatFollows) {
  struct Case {
    std::string in;
    std::string out;
    bool valid;
  };
  // E6 95 is a good start cut short, so it becomes one U+FFFD. After ED, A0 is not allowed, so
  // those three bytes are replaced one by one.
  const Case cases[] = {
      {"plain", "plain", true},
      {"数据", "数据", true},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true},
      {"caf\xE9", "caf\xEF\xBF\xBD", false},
      {"\xE6\x95x", "\xEF\xBF\xBDx", false},            // truncated sequence, then ASCII
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", false},  // overlong form
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false},  // surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
    EXPECT_EQ(is_valid_utf8(c.in), c.valid) << c.in;
  }
}

}  // namespace
}  // namespace text
