/*
 * Exercises sys::desktop_log by writing messages and reading desktop.log back from the logs folder
 * of the test data home. The fixture empties that folder before each of its tests, and parse_line
 * splits a stamped line into pid and message for comparison. The concurrency test adds two forked
 * writers and then checks every line they left. The exit test stays outside the fixture, whose
 * setup calls use_test_data_home and would prepare the location that this test needs absent.
 */
#include "sys/log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "support/data_home.hpp"

namespace {
namespace fs = std::filesystem;

struct LogLine {
  std::string pid;
  std::string message;
};

// Reads "YYYY-MM-DD HH:MM:SS [pid] message"; nothing for any other form.
std::optional<LogLine> parse_line(std::string_view line) {
  // A 'd' matches any digit and every other character must match itself. Only the shape is
  // checked, so "9999-99-99 99:99:99 [" passes too.
  constexpr std::string_view kStampForm = "dddd-dd-dd dd:dd:dd [";
  if (line.size() < kStampForm.size()) return std::nullopt;
  for (std::size_t i = 0; i < kStampForm.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (kStampForm[i] == 'd' ? !digit : line[i] != kStampForm[i]) return std::nullopt;
  }
  line.remove_prefix(kStampForm.size());
  const auto close = line.find("] ");
  // The first "] " ends the pid, so a later one inside the message does no harm. An empty or
  // non-digit pid is rejected.
  if (close == 0 || close == std::string_view::npos ||
      line.substr(0, close).find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return LogLine{std::string(line.substr(0, close)), std::string(line.substr(close + 2))};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline yields no extra entry for a final newline, so "a\nb\n" and "a\nb" both give two lines.
  // Tests that care about the last newline must check the raw text.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class DesktopLog : public ::testing::Test {
 protected:
  // remove_all accepts a folder that does not exist, so the first test needs no special case.
  void SetUp() override { fs::remove_all(logs()); }

  fs::path logs() const { return test_support::use_test_data_home() / "logs"; }
  fs::path file() const { return logs() / "desktop.log"; }

  std::string contents() const {
    std::ifstream in(file(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }

  void write_file_of_size(std::uintmax_t size) const {
    fs::create_directories(logs());
    // The stream truncates an existing file, so a second call replaces the content instead of
    // adding to it.
    std::ofstream(file(), std::ios::binary) << std::string(size, 'x');
  }
};

TEST_F(DesktopLog, WritesStampedLinesIntoAPrivateFolderItCreates) {
  sys::desktop_log("第一行\n第二行");
  sys::desktop_log("next");

  const std::string pid = std::to_string(::getpid());
  const std::string text = contents();
  ASSERT_TRUE(text.ends_with('\n'));
  const auto lines = lines_of(text);
  // The two calls make three lines because the newline inside the first message is kept; its
  // second line carries no stamp.
  ASSERT_EQ(lines.size(), 3u) << text;
  const auto first = parse_line(lines[0]);
  const auto last = parse_line(lines[2]);
  ASSERT_TRUE(first && last) << text;
  EXPECT_EQ(first->pid, pid);
  EXPECT_EQ(first->message, "第一行");
  EXPECT_EQ(lines[1], "第二行");
  EXPECT_EQ(last->pid, pid);
  EXPECT_EQ(last->message, "next");
  // Comparing for equality also proves that group and others have no rights: 0700 here and 0600
  // for the file.
  EXPECT_EQ(fs::status(logs()).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(file()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DesktopLog, DeletesOnlyAFileLargerThanOneMebibyteBeforeTheNextLine) {
  constexpr std::uintmax_t kLimit = 1024 * 1024;
  // Exactly 1048576 bytes is still within the limit, so the file must grow; one byte more, below,
  // must leave only the new line.
  write_file_of_size(kLimit);
  sys::desktop_log("kept");
  EXPECT_GT(fs::file_size(file()), kLimit);
  EXPECT_TRUE(contents().starts_with(std::string(kLimit, 'x')));

  write_file_of_size(kLimit + 1);
  sys::desktop_log("fresh");
  const auto lines = lines_of(contents());
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_TRUE(parse_line(lines[0]).has_value()) << lines[0];
  EXPECT_EQ(parse_line(lines[0])->message, "fresh");
}

// Both writers start together and append as fast as they can; every line must arrive whole.
TEST_F(DesktopLog, TwoProcessesAppendingAtOnceLoseAndSplitNoLine) {
  constexpr int kLines = 10000;
  test_support::use_test_data_home();
  // The pipe is the starting gate: each child blocks in read until the parent has forked both and
  // written one byte for each.
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = ::fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      ::close(start[1]);
      char go;
      // Having closed its own write end, a child sees end of file and exits with 2 if the parent
      // goes away before writing.
      if (::read(start[0], &go, 1) != 1) ::_exit(2);
      for (int i = 0; i < kLines; ++i)
        sys::desktop_log("writer " + std::to_string(w) + " line " + std::to_string(i));
      ::_exit(0);
    }
  }
  ::close(start[0]);
  ASSERT_EQ(::write(start[1], "gg", 2), 2);
  ::close(start[1]);
  for (pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  // Holds the number expected next from each writer. The two may interleave freely, but each one's
  // own lines must stay in order.
  std::map<std::string, int> next_line{{"writer 0", 0}, {"writer 1", 0}};
  const auto lines = lines_of(contents());
  for (const auto& line : lines) {
    const auto parsed = parse_line(line);
    ASSERT_TRUE(parsed.has_value()) << "torn line: " << line;
    const auto cut = parsed->message.find(" line ");
    ASSERT_NE(cut, std::string::npos) << "torn line: " << line;
    const std::string writer = parsed->message.substr(0, cut);
    ASSERT_TRUE(next_line.contains(writer)) << "torn line: " << line;
    EXPECT_EQ(parsed->message.substr(cut + 6), std::to_string(next_line[writer]++)) << line;
  }
  // Lines missing at a writer's end break no sequence, so only this total of 20000 reveals them.
  EXPECT_EQ(lines.size(), 2u * kLines);
}

TEST(DesktopLogWithoutDataHome, EndsTheProcessWithStatus78) {
  // The threadsafe style runs the test binary anew for the child, so a data home prepared by an
  // earlier test is not inherited.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(sys::desktop_log("never written"), ::testing::ExitedWithCode(78),
              "^数据位置尚未准备,启动已停止\n$");
}

}  // namespace
