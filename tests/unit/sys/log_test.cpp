#include "sys/log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "support/data_home.hpp"

namespace {
namespace fs = std::filesystem;

class DesktopLog : public ::testing::Test {
 protected:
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
    std::ofstream(file(), std::ios::binary) << std::string(size, 'x');
  }
};

TEST_F(DesktopLog, WritesStampedLinesIntoAPrivateFolderItCreates) {
  sys::desktop_log("第一行\n第二行");
  sys::desktop_log("next");

  const std::string pid = std::to_string(::getpid());
  const std::regex expected("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\[" + pid +
                            "\\] 第一行\n第二行\n"
                            "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\[" +
                            pid + "\\] next\n");
  EXPECT_TRUE(std::regex_match(contents(), expected)) << contents();
  EXPECT_EQ(fs::status(logs()).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(file()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DesktopLog, DeletesOnlyAFileLargerThanOneMebibyteBeforeTheNextLine) {
  constexpr std::uintmax_t kLimit = 1024 * 1024;
  write_file_of_size(kLimit);
  sys::desktop_log("kept");
  EXPECT_GT(fs::file_size(file()), kLimit);
  EXPECT_TRUE(contents().starts_with(std::string(kLimit, 'x')));

  write_file_of_size(kLimit + 1);
  sys::desktop_log("fresh");
  EXPECT_THAT(contents(), ::testing::MatchesRegex("[-0-9]+ [0-9:]+ \\[[0-9]+\\] fresh\n"));
}

// Both writers start together and append as fast as they can; every line must arrive whole.
TEST_F(DesktopLog, TwoProcessesAppendingAtOnceLoseAndSplitNoLine) {
  constexpr int kLines = 10000;
  test_support::use_test_data_home();
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = ::fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      ::close(start[1]);
      char go;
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

  const std::regex line_form("[-0-9]{10} [0-9:]{8} \\[(\\d+)\\] writer (\\d) line (\\d+)");
  std::map<std::string, int> next_line{{"0", 0}, {"1", 0}};
  std::istringstream lines(contents());
  std::string line;
  int total = 0;
  while (std::getline(lines, line)) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, line_form)) << "torn line: " << line;
    EXPECT_EQ(std::stoi(match[3]), next_line[match[2]]++) << line;
    ++total;
  }
  EXPECT_EQ(total, 2 * kLines);
}

TEST(DesktopLogWithoutDataHome, EndsTheProcessWithStatus78) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(sys::desktop_log("never written"), ::testing::ExitedWithCode(78),
              "^数据位置尚未准备,启动已停止\n$");
}

}  // namespace
