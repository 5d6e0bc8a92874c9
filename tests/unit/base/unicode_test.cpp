#include "base/unicode.hpp"

#include <gtest/gtest.h>

namespace {

TEST(LowerCase, FollowsFullUnicodeMappingIncludingFinalSigma) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"Claude-Desktop", "claude-desktop"},
      {"ΟΔΟΣ ΣΑΣ", "οδος σας"},  // sigma at a word's end becomes final sigma
      {"İstanbul", "i̇stanbul"},  // U+0130 lower-cases to two characters: the text grows
      {"ＡＢＣ", "ａｂｃ"},      // full-width letters
      {"项目 ID", "项目 id"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::lower_case(c.in), c.out) << c.in;
}

TEST(CharCount, CountsCharactersNotBytes) {
  EXPECT_EQ(text::char_count(""), 0u);
  EXPECT_EQ(text::char_count("abc"), 3u);
  EXPECT_EQ(text::char_count("已连接"), 3u);
  EXPECT_EQ(text::char_count("a😀b"), 3u);
  EXPECT_EQ(text::char_count("a\xE5\xB7z"), 3u);  // a cut-off sequence counts once
}

TEST(TakeChars, NeverSplitsASequence) {
  EXPECT_EQ(text::take_chars("已连接", 2), "已连");
  EXPECT_EQ(text::take_chars("a😀b", 2), "a😀");
  EXPECT_EQ(text::take_chars("短", 5), "短");
  EXPECT_EQ(text::take_chars("abc", 0), "");
  for (std::size_t n = 0; n <= 4; ++n) {
    const auto cut = text::take_chars("é中😀x", n);
    EXPECT_EQ(text::char_count(cut), n);
    EXPECT_EQ(text::lower_case(cut).find("\xEF\xBF\xBD"), std::string::npos) << n;
  }
}

TEST(TrimWhiteSpace, UsesTheUnicodeWhiteSpaceProperty) {
  EXPECT_EQ(text::trim_white_space("\u3000\u00A0 名字\t\n"), "名字");
  EXPECT_EQ(text::trim_white_space("  a b  "), "a b");
  EXPECT_EQ(text::trim_white_space(" \u2003 "), "");
  // Zero-width space is not white space.
  EXPECT_EQ(text::trim_white_space("\u200Bx "), "\u200Bx");
}

}  // namespace
