#include "sys/open.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/tool_paths.hpp"
#include "product.hpp"
#include "support/data_home.hpp"
#include "support/fixture_home.hpp"
#include "support/stand_in_log.hpp"

namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Builds a complete argument list of one entry, so a comparison with it also fails when the tool
// received anything extra.
std::vector<std::string> only(std::string argument) { return {std::move(argument)}; }

TEST(OpenInSystem, HandsTheTargetToTheOpenToolAsItsOnlyArgument) {
  test_support::FixtureHome home;
  test_support::StandInLog log(home.path());
  // Each pair is the target and the argument expected from it. A leading dash gains "./", so
  // "--help" becomes "./--help" and cannot be read as an option; the other targets pass unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/Users/me/项目 a", "/Users/me/项目 a"},
      {"-a Calculator", "./-a Calculator"},
      {"--help", "./--help"},
      {"", ""},
  };
  for (const auto& [target, _] : cases) ASSERT_TRUE(sys::open_in_system(target).has_value());

  auto calls = log.wait_for("open", cases.size());
  ASSERT_EQ(calls.size(), cases.size());
  // The children run at once, so their records may arrive in any order.
  for (const auto& [target, argument] : cases) {
    EXPECT_THAT(calls, ::testing::Contains(only(argument))) << target;
  }
}

TEST(OpenFolder, OpensOnlyAnExistingDirectory) {
  test_support::FixtureHome home;
  test_support::StandInLog log(home.path());
  const auto folder = home.path() / "logs";
  std::filesystem::create_directory(folder);
  // This file exists, so refusing it shows that the check is for a directory and not mere
  // existence. On macOS, opening a .command file would run it in Terminal.
  std::ofstream(home.path() / "tool.command") << "#!/bin/sh\n";

  for (const auto& refused : {home.path() / "tool.command", home.path() / "missing"}) {
    auto opened = sys::open_folder(refused.string());
    ASSERT_FALSE(opened.has_value()) << refused;
    EXPECT_FALSE(opened.error().text.empty());
  }
  ASSERT_TRUE(sys::open_folder(folder.string()).has_value());
  EXPECT_THAT(log.wait_for("open", 1), ElementsAre(only(folder.string())));
}

TEST(OpenHttpsUrl, RefusesWhatTheLinkCheckRefusesAndStartsNothing) {
  test_support::FixtureHome home;
  test_support::StandInLog log(home.path());
  const std::string too_long = "https://a.b/" + std::string(501 - 12, 'x');
  // In order: wrong scheme, excessive length, a space, a control character, a user part before the
  // host, and a host without a dot. All share one error text and code.
  for (const std::string& url :
       {std::string("http://halvane.app/"), too_long, std::string("https://halvane.app/a b"),
        std::string("https://halvane.app/\x01"), std::string("https://user@halvane.app/"),
        std::string("https://localhost/")}) {
    auto opened = sys::open_https_url(url);
    ASSERT_FALSE(opened.has_value()) << url;
    EXPECT_EQ(opened.error().text, "不是安全的 https 网址");
    EXPECT_EQ(opened.error().code, std::errc::invalid_argument);
  }
  // The outer space and tab are trimmed away, and an @ is accepted in the path although it is
  // refused before the host.
  ASSERT_TRUE(sys::open_https_url("  https://a.b/x@y\t").has_value());
  // The accepted link was started last; once it is recorded, no refused one can still appear.
  EXPECT_THAT(log.wait_for("open", 1), ElementsAre(only("https://a.b/x@y")));
}

TEST(OpenWebsite, OpensTheSiteAddress) {
  test_support::FixtureHome home;
  test_support::StandInLog log(home.path());
  sys::open_website();
  EXPECT_THAT(log.wait_for("open", 1), ElementsAre(only(std::string(product::kWebsite))));
}

TEST(OpenPrivacySettings, OpensThePaneOfTheAskedPermission) {
  test_support::FixtureHome home;
  test_support::StandInLog log(home.path());
  ASSERT_TRUE(sys::open_privacy_settings(true).has_value());
  EXPECT_THAT(log.wait_for("open", 1),
              ElementsAre(only("x-apple.systempreferences:com.apple.preference.security?"
                               "Privacy_Accessibility")));
  ASSERT_TRUE(sys::open_privacy_settings(false).has_value());
  // The record of the first pane is still in the log, so this waits for two and looks for the
  // second among them.
  EXPECT_THAT(log.wait_for("open", 2),
              ::testing::Contains(only("x-apple.systempreferences:com.apple.preference.security?"
                                       "Privacy_ScreenCapture")));
}

TEST(OpenTool, StartFailuresReachTheCallerAndTheLog) {
  // The failures below are logged, and desktop_log ends the process when no data location is
  // ready, so this has to come first.
  const auto data_dir = test_support::use_test_data_home();
  test_support::FixtureHome home;
  // The folder is never created, which is what turns the start into no_such_file_or_directory.
  platform::set_stand_in_dir(home.path() / "no-tools-here");

  auto opened = sys::open_in_system("/x");
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().code, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(sys::open_https_url("https://halvane.app/").has_value());
  // The caller gets advice it can show to the user; the underlying reason goes to the log, as
  // checked below.
  EXPECT_EQ(sys::open_privacy_settings(true).error(),
            "无法打开系统设置，请手动打开「系统设置 › 隐私与安全性」。");
  sys::open_website();
  // Undoes the setting above, so later tests in this process do not inherit the missing folder.
  platform::set_stand_in_dir({});

  std::ifstream in(data_dir / "logs" / "desktop.log");
  std::stringstream log;
  log << in.rdbuf();
  // The "] " closes the stamp, so the message must start right after it. The reason is the one
  // open_in_system returned, since the same missing tool causes all these failures.
  EXPECT_THAT(log.str(), HasSubstr("] 打开系统设置失败:" + opened.error().text + "\n"));
  EXPECT_THAT(log.str(), HasSubstr("] 打开官网失败:" + opened.error().text + "\n"));
}

}  // namespace
