/*
 * Checks the small text filters: two drop unwanted characters, two pick out a run of digits, and
 * one cuts to a byte limit without splitting a character.
 */
#include "base/char_filters.hpp"

#include <gtest/gtest.h>

namespace {

TEST(KeepIdChars, KeepsOnlyAsciiLettersDigitsDashAndUnderscore) {
  EXPECT_EQ(text::keep_id_chars("Local\\HalvaneRemote.UI"), "LocalHalvaneRemoteUI");
  EXPECT_EQ(text::keep_id_chars("a-b_c 9/../é项目ß"), "a-b_c9");
  EXPECT_EQ(text::keep_id_chars(""), "");
}

TEST(KeepPrintable, DropsControlCharactersOfEveryRange) {
  // U+0080 and U+009F take two bytes each in UTF-8, so the filter has to judge whole characters,
  // not single bytes.
  EXPECT_EQ(text::keep_printable("a\tb\nc\x1F\x7F\u0080\u009Fd"), "abcd");
  EXPECT_EQ(text::keep_printable("名字 é\u00A0\u200B😀"), "名字 é\u00A0\u200B😀");
}

TEST(LeadingHex, TakesAtMostNHexDigitsFromTheStart) {
  EXPECT_EQ(text::leading_hex("a1B2c3d4e5", 8), "a1B2c3d4");
  EXPECT_EQ(text::leading_hex("0fz9", 8), "0f");
  EXPECT_EQ(text::leading_hex("xyz", 8), "");
  EXPECT_EQ(text::leading_hex("abc", 0), "");
}

TEST(FirstDigitRun, TakesTheFirstRunOfAsciiDigits) {
  EXPECT_EQ(text::first_digit_run("设备数量已达上限 12 台, 3"), "12");
  EXPECT_EQ(text::first_digit_run("42abc7"), "42");
  EXPECT_EQ(text::first_digit_run("１２ full-width"), "");
  EXPECT_EQ(text::first_digit_run("none"), "");
}

TEST(TakeBytes, KeepsWholeCharactersWithinTheLimit) {
  EXPECT_EQ(text::take_bytes("已连接", 8), "已连");  // 3 bytes each: the third would end at 9
  // The emoji takes 4 bytes, so "a" plus the emoji needs 5; a limit of 4 leaves just "a".
  EXPECT_EQ(text::take_bytes("a😀b", 4), "a");
  EXPECT_EQ(text::take_bytes("a😀b", 5), "a😀");
  EXPECT_EQ(text::take_bytes("abc", 0), "");
  EXPECT_EQ(text::take_bytes("abc", 10), "abc");
}

}  // namespace
