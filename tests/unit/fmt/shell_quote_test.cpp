/*
 * Checks shell_quote from two sides: a table pins the exact spelling of each result, and a second
 * test hands quoted arguments to a real sh and compares what printf prints with the input. Some of
 * those arguments hold a touch command, whose marker file must not appear.
 */
#include "fmt/shell_quote.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

TEST(ShellQuote, LeavesSafeWordsBareAndQuotesTheRest) {
  struct Case {
    std::string_view text;
    std::string_view quoted;
  } cases[] = {
      {"./src/main.rs", "./src/main.rs"},
      {"key=value", "key=value"},
      {"中文", "中文"},
      {"a@b%c+d:e,f_g-h", "a@b%c+d:e,f_g-h"},
      {R"(C:\dir)", R"("C:\\dir")"},
      {"", R"("")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\Program Files\x)", R"("C:\\Program Files\\x")"},
      {"$(id)", R"q("\$(id)")q"},
      {"`id`", R"("\`id\`")"},
      {"it's", R"("it's")"},
      {"\xff", "\"\xff\""},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt::shell_quote(c.text), c.quoted) << c.text;
}

// Returns what the command wrote to stdout. If popen fails, the text returned equals none of the
// arguments, so the comparison fails visibly.
std::string shell_output(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "(popen failed)";
  std::string out;
  char buffer[256];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// A pasted argument must reach the program unchanged and run nothing on the way.
TEST(ShellQuote, ShPrintsEachQuotedArgumentUnchanged) {
  const auto marker = std::filesystem::path(testing::TempDir()) / "shell_quote_ran";
  // A marker left by an earlier run would fail the last check.
  std::filesystem::remove(marker);
  const std::string touch = "touch " + marker.string();
  const std::string arguments[] = {
      "two words", "say \"hi\"", R"(back\slash\)",   R"(\\)",
      "$HOME",     "${HOME}",    "$(" + touch + ")", "`" + touch + "`",
      "中文 路径", "",           "'single'",         "a\nb",
      "!x",        "*",
  };
  for (const auto& argument : arguments) {
    // The format '%s' adds no newline and leaves backslashes in the argument alone, so the output
    // can be compared byte for byte.
    EXPECT_EQ(shell_output("printf '%s' " + fmt::shell_quote(argument)), argument) << argument;
  }
  EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
