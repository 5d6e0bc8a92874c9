#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/tool_paths.hpp"
#include "support/fixture_home.hpp"
#include "support/stand_in_log.hpp"
#include "sys/child.hpp"

namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Both streams are piped so that communicate can collect them. It returns after the child has
// finished, so callers may read the log straight away.
sys::Captured run(platform::Tool tool, std::vector<std::string> args) {
  sys::SpawnOptions options;
  options.program = platform::tool_path(tool);
  options.args = std::move(args);
  options.out = sys::Stdio::pipe;
  options.err = sys::Stdio::pipe;
  auto child = sys::spawn(options);
  EXPECT_TRUE(child.has_value());
  return child->communicate().value();
}

TEST(OsascriptStandIn, ShowsTheDialogOnStandardErrorAndAnswersAsClosed) {
  test_support::FixtureHome home;
  test_support::StandInLog log(home.path());
  auto result = run(platform::Tool::osascript, {"-e", "on run argv", "--", "标题", "正文 \"x\""});
  EXPECT_TRUE(result.status.success());
  EXPECT_THAT(result.err, HasSubstr("标题 正文 \"x\""));
  EXPECT_THAT(log.args_of("osascript"),
              ElementsAre(ElementsAre("-e", "on run argv", "--", "标题", "正文 \"x\"")));
}

TEST(OpenStandIn, RecordsEachCallWithoutHandingItOnWhileATestRecords) {
  test_support::FixtureHome home;
  test_support::StandInLog log(home.path());
  EXPECT_TRUE(run(platform::Tool::open, {"https://halvane.app/"}).status.success());
  // These bytes are not valid UTF-8; the tool must still succeed and count the call.
  EXPECT_TRUE(run(platform::Tool::open, {"\xff\xfe bad bytes"}).status.success());
  EXPECT_THAT(log.calls().size(), 2u);
  EXPECT_THAT(log.args_of("open")[0], ElementsAre("https://halvane.app/"));
}

TEST(OpenStandIn, StartsTheExecutableThatABundleNames) {
  test_support::FixtureHome home;
  test_support::StandInLog log(home.path());
  const auto bundle = home.path() / "a \"b\" $(x)" / "Halvane.app";
  std::filesystem::create_directories(bundle / "Contents" / "MacOS");
  std::ofstream(bundle / "Contents" / "Info.plist")
      << "<plist><dict><key>CFBundleExecutable</key>\n<string>run-me</string></dict></plist>";
  const auto program = bundle / "Contents" / "MacOS" / "run-me";
  // The temporary stream is closed at the end of the statement, so the script is complete before
  // it is started. It prints its argument count.
  std::ofstream(program) << "#!/bin/sh\necho \"started $#\"\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);

  // The trailing slash must not hide the bundle, and the count of 0 shows that the bundle path is
  // not handed to the program.
  EXPECT_EQ(run(platform::Tool::open, {bundle.string() + "/"}).out, "started 0\n");
  EXPECT_EQ(run(platform::Tool::open, {(home.path() / "Missing.app").string()}).status.code, 1);
}

}  // namespace
