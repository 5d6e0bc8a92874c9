#include "autostart/login_item.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "autostart/launch_agent.hpp"
#include "autostart/login_item_launchctl.hpp"
#include "host_fixture.hpp"
#include "platform/tool_paths.hpp"

namespace {
using host_tray_test::HostHome;
using host_tray_test::LogWatch;
using host_tray_test::ScopedEnv;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace fs = std::filesystem;

// One label ties three places together: the file name, the Label in the property list and the last
// part of the launchctl target.
const std::string kJob = "app.halvane.desktop";

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// For user id 501 this is "gui/501"; a job in it is addressed as "gui/501/app.halvane.desktop".
std::string domain() { return "gui/" + std::to_string(::getuid()); }

fs::path plist(const HostHome& t) {
  return t.home.path() / "Library" / "LaunchAgents" / (kJob + ".plist");
}

// An installed app in the fixture: the executable with the core beside it.
fs::path installed_exe(const HostHome& t, const std::string& app) {
  // Only the core is written. The returned executable path names a file that does not exist, which
  // is enough for the refresh tests.
  const auto macos = t.home.path() / "Applications" / app / "Contents" / "MacOS";
  fs::create_directories(macos);
  std::ofstream(macos / "halvane-core") << "core";
  return macos / "halvane";
}

void run_launchctl_stand_in(const std::string& command, const std::string& target) {
  // A failed ASSERT leaves only this helper, so the calling test is marked failed but runs on.
  ASSERT_TRUE(autostart::run_launchctl(command, target, false).has_value());
}

TEST(LaunchAgentText, IsTheFixedPropertyListWithTheExecutableEscaped) {
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n"
      "<dict>\n"
      "    <key>Label</key><string>app.halvane.desktop</string>\n"
      "    <key>ProgramArguments</key>\n"
      "    <array><string>/Applications/A&amp;B &lt;x&gt; &quot;q&quot; &apos;y&apos; "
      "\xEF\xBF\xBD.app/Contents/MacOS/halvane</string><string>--minimized</string></array>\n"
      "    <key>RunAtLoad</key><true/>\n"
      "    <key>LimitLoadToSessionType</key><string>Aqua</string>\n"
      "</dict>\n"
      "</plist>\n";
  // The lone byte 0xFF is not valid UTF-8 and comes out as U+FFFD, the bytes EF BF BD. The dot
  // after each hex escape also ends it; a hex digit there would be read as part of the escape.
  EXPECT_EQ(autostart::launch_agent_plist_text(
                "/Applications/A&B <x> \"q\" 'y' \xff.app/Contents/MacOS/halvane"),
            expected);
}

TEST(LoginItem, TurningOnWritesTheFileAndReenablesADisabledJobTurningOffRemovesIt) {
  HostHome t;
  const fs::path exe = "/Applications/Halvane & Co.app/Contents/MacOS/halvane";
  run_launchctl_stand_in("disable", domain() + "/" + kJob);
  // One call so far, the "disable" above. The count covers all tools, so it fits as an offset into
  // the launchctl list only while launchctl is the only tool called.
  const auto before = t.calls.calls().size();

  ASSERT_TRUE(autostart::set_launch_at_login(true, exe).has_value());
  EXPECT_EQ(read(plist(t)), autostart::launch_agent_plist_text(exe));
  EXPECT_NE(read(plist(t)).find("Halvane &amp; Co.app"), std::string::npos);
  // No half-written temporary file may stay behind beside the finished one.
  EXPECT_FALSE(fs::exists(plist(t).parent_path() / ("." + kJob + ".plist.tmp")));
  const auto calls = t.calls.args_of("launchctl");
  // "enable" follows only because the list showed the job as disabled; the next test shows the
  // query alone.
  EXPECT_THAT(std::vector(calls.begin() + static_cast<long>(before), calls.end()),
              ElementsAre(ElementsAre("print-disabled", domain()),
                          ElementsAre("enable", domain() + "/" + kJob)));
  EXPECT_FALSE(autostart::launch_agent_is_disabled());
  EXPECT_TRUE(autostart::launch_at_login_enabled());

  const auto calls_before_off = t.calls.calls().size();
  ASSERT_TRUE(autostart::set_launch_at_login(false, exe).has_value());
  EXPECT_FALSE(fs::exists(plist(t)));
  EXPECT_FALSE(autostart::launch_at_login_enabled());
  // Turning off is idempotent: with the file already gone it still succeeds.
  EXPECT_TRUE(autostart::set_launch_at_login(false, exe).has_value()) << "already off";
  EXPECT_EQ(t.calls.calls().size(), calls_before_off) << "off never calls launchctl";
}

TEST(LoginItem, AJobThatIsNotDisabledIsNotTouched) {
  HostHome t;
  ASSERT_TRUE(autostart::set_launch_at_login(true, "/Applications/Halvane.app/x").has_value());
  EXPECT_THAT(t.calls.args_of("launchctl"), ElementsAre(ElementsAre("print-disabled", domain())));
}

TEST(LoginItem, ADisabledJobShowsAsOffThoughTheFileExists) {
  HostHome t;
  // Writes the file directly, without the query and "enable" that turning on would add, so the
  // disabled mark is the only thing that can make the setting read as off.
  ASSERT_TRUE(autostart::write_launch_agent("/Applications/Halvane.app/x").has_value());
  run_launchctl_stand_in("disable", domain() + "/" + kJob);
  EXPECT_TRUE(autostart::launch_agent_is_disabled());
  EXPECT_FALSE(autostart::launch_at_login_enabled());
}

TEST(LoginItem, IsRefusedFromADiskImageOrATranslocatedApp) {
  struct Case {
    const char* path;
    bool refused;
  };
  // "/Volumes" counts only as the whole first folder, so "/VolumesX" and "/Users/me/Volumes" pass.
  // "AppTranslocation" is found deeper in the path.
  const Case cases[] = {
      {"/Volumes/Halvane/Halvane.app/Contents/MacOS/halvane", true},
      {"/Volumes", true},
      {"/VolumesX/Halvane.app/Contents/MacOS/halvane", false},
      {"/Users/me/Volumes/Halvane.app/Contents/MacOS/halvane", false},
      {"/private/var/folders/x/AppTranslocation/1A2B/d/Halvane.app/Contents/MacOS/halvane", true},
      {"/Applications/Halvane.app/Contents/MacOS/halvane", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(autostart::is_disk_image_or_translocated(c.path), c.refused) << c.path;
  }

  HostHome t;
  // The refusal comes before any side effect: no file is written and launchctl is not even asked.
  const auto refused = autostart::set_launch_at_login(true, cases[0].path);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(),
            "请先把 Halvane 拖进「应用程序」文件夹,从那里打开后再开启登录时自动启动");
  EXPECT_FALSE(fs::exists(plist(t)));
  EXPECT_THAT(t.calls.calls(), IsEmpty());
}

TEST(LoginItem, WithoutHomeThereIsNoFileToWriteOrRemove) {
  HostHome t;
  // Made after the fixture so that it overrides the fixture's HOME, and undone before the fixture
  // goes.
  ScopedEnv no_home("HOME", "");
  EXPECT_FALSE(autostart::launch_agent_plist_path().has_value());
  EXPECT_FALSE(autostart::launch_at_login_enabled());
  // Off succeeds because there is nothing to remove, while on has nowhere to write and must fail
  // with a message.
  EXPECT_TRUE(autostart::set_launch_at_login(false, "/Applications/H.app/x").has_value());
  const auto on = autostart::set_launch_at_login(true, "/Applications/H.app/x");
  ASSERT_FALSE(on.has_value());
  EXPECT_EQ(on.error(), "找不到用户文件夹，无法设置登录时自动启动。");
}

TEST(LoginItem, FailuresToWriteOrRemoveAreLoggedAndExplained) {
  HostHome t;
  LogWatch log;
  // LaunchAgents cannot be created where Library is a file.
  std::ofstream(t.home.path() / "Library") << "not a folder";
  // The user gets a general sentence; the detail goes only to the log.
  const auto on = autostart::set_launch_at_login(true, "/Applications/H.app/x");
  ASSERT_FALSE(on.has_value());
  EXPECT_EQ(on.error(), "设置登录时自动启动没有成功，请稍后重试。");
  EXPECT_NE(log.new_text().find("写入开机自启失败:"), std::string::npos);

  // A folder in the file's place cannot be removed as a file.
  fs::remove(t.home.path() / "Library");
  // The inner folder matters: std::filesystem::remove deletes an empty folder, and then turning
  // off would succeed.
  fs::create_directories(plist(t) / "inside");
  const auto off = autostart::set_launch_at_login(false, "/Applications/H.app/x");
  ASSERT_FALSE(off.has_value());
  EXPECT_EQ(off.error(), "关闭登录时自动启动没有成功，请稍后重试。");
  EXPECT_NE(log.new_text().find("关闭开机自启失败:"), std::string::npos);
}

TEST(LoginItem, ReadsTheDisabledListLineByLine) {
  struct Case {
    const char* output;
    bool disabled;
  };
  // The quoted label must match whole and the state must stand on the same line. So
  // "app.halvane.desktop2" does not count, nor does another job's "disabled" below this one's
  // "enabled". CRLF endings and a missing last newline are accepted.
  const Case cases[] = {
      {"disabled services = {\n\t\"app.halvane.desktop\" => disabled\n}\n", true},
      {"disabled services = {\r\n\t\"app.halvane.desktop\" => disabled\r\n}\r\n", true},
      {"\t\"app.halvane.desktop\" => disabled", true},
      {"\t\"app.halvane.desktop\" => enabled\n", false},
      {"\t\"app.halvane.desktop2\" => disabled\n", false},
      {"\tapp.halvane.desktop => disabled\n", false},
      {"\t\"app.halvane.desktop\" => enabled\n\t\"other\" => disabled\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(autostart::lists_job_as_disabled(c.output), c.disabled) << c.output;
  }
}

TEST(Launchctl, AToolThatHangsIsKilledAfterTwoSecondsAndReadsAsNotDisabled) {
  HostHome t;
  LogWatch log;
  run_launchctl_stand_in("disable", domain() + "/" + kJob);
  ScopedEnv hang("HALVANE_LAUNCHCTL_HANG", "1");
  // The stand-in would hang for ever: returning at all shows it was killed.
  EXPECT_FALSE(autostart::launch_agent_is_disabled());
  EXPECT_TRUE(
      log.has_line_ending("launchctl print-disabled " + domain() + " 超过 2 秒没有返回,已终止"));
}

TEST(Launchctl, FailuresToStartOrToSucceedAreLoggedAndGiveNoOutput) {
  HostHome t;
  LogWatch log;
  {
    // The inner scope puts the variable back, so the second half fails for its own reason, a tool
    // that cannot be started.
    ScopedEnv fails("HALVANE_LAUNCHCTL_EXIT", "3");
    EXPECT_FALSE(autostart::run_launchctl("print-disabled", domain(), true).has_value());
    EXPECT_TRUE(
        log.has_line_ending("launchctl print-disabled " + domain() + " 失败:exit status: 3"));
  }
  platform::set_stand_in_dir(t.home.path() / "no-tools");
  // EXPECT and not ASSERT, because the test must go on to the next line, which clears the folder
  // setting.
  EXPECT_FALSE(autostart::run_launchctl("enable", domain() + "/x", false).has_value());
  platform::set_stand_in_dir({});
  EXPECT_NE(log.new_text().find("启动 launchctl 失败:"), std::string::npos);
}

TEST(LaunchctlStandIn, KeepsJobStateAndPrintsItLikeTheRealTool) {
  HostHome t;
  run_launchctl_stand_in("disable", "gui/501/app.example.one");
  run_launchctl_stand_in("enable", "gui/501/app.example.two");
  run_launchctl_stand_in("enable", "gui/502/app.example.three");
  // State is kept per domain: the job enabled under gui/502 is absent from the list for gui/501.
  EXPECT_EQ(autostart::run_launchctl("print-disabled", "gui/501", true),
            "disabled services = {\n"
            "\t\"app.example.one\" => disabled\n"
            "\t\"app.example.two\" => enabled\n"
            "}\n\n"
            "login item associations = {\n"
            "}\n");
  EXPECT_FALSE(autostart::run_launchctl("enable", "no-label", false).has_value());
  EXPECT_FALSE(autostart::run_launchctl("bootout", "gui/501", false).has_value());
}

TEST(RefreshLaunchAgent, RewritesAFileWithAnOlderPathAndNeverCreatesOne) {
  HostHome t;
  const auto exe = installed_exe(t, "Halvane & Co.app");
  autostart::refresh_launch_agent(exe);
  EXPECT_FALSE(fs::exists(plist(t))) << "an absent file is not created";

  // Changes only the path, so the refresh has a readable file whose content differs from what it
  // would write.
  ASSERT_TRUE(autostart::write_launch_agent("/Applications/Old.app/Contents/MacOS/halvane"));
  autostart::refresh_launch_agent(exe);
  EXPECT_EQ(read(plist(t)), autostart::launch_agent_plist_text(exe));

  // An hour back, so that a rewrite with equal content would still show as a newer time.
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(plist(t), old_time);
  autostart::refresh_launch_agent(exe);
  EXPECT_EQ(fs::last_write_time(plist(t)), old_time) << "equal content is left alone";
}

TEST(RefreshLaunchAgent, LeavesTheFileAloneWithoutAnInstalledCoreOrWhenItIsNotText) {
  HostHome t;
  const auto exe = installed_exe(t, "Halvane.app");
  const std::string old = "/Applications/Old.app/x";
  ASSERT_TRUE(autostart::write_launch_agent(old));
  // No halvane-core lies beside this path, so the refresh does not take it for an installed app.
  const auto development = t.home.path() / "build" / "halvane";
  autostart::refresh_launch_agent(development);
  EXPECT_EQ(read(plist(t)), autostart::launch_agent_plist_text(old));

  // These two bytes are not valid UTF-8. The executable is an installed one this time, so the
  // content alone is what holds the refresh back.
  std::ofstream(plist(t), std::ios::trunc) << "\xff\xfe";
  autostart::refresh_launch_agent(exe);
  EXPECT_EQ(read(plist(t)), "\xff\xfe");
}

TEST(RefreshLaunchAgent, AnAppRunFromAQuarantineCopyLeavesTheFileAndSaysWhy) {
  HostHome t;
  LogWatch log;
  const std::string old = "/Applications/Halvane.app/Contents/MacOS/halvane";
  ASSERT_TRUE(autostart::write_launch_agent(old));
  // The core is put beside the executable so that the installed-app condition holds and the
  // AppTranslocation folder in the path is the only reason to leave the file.
  const auto macos =
      t.home.path() / "AppTranslocation" / "A1B2" / "d" / "Halvane.app" / "Contents" / "MacOS";
  fs::create_directories(macos);
  std::ofstream(macos / "halvane-core") << "core";
  autostart::refresh_launch_agent(macos / "halvane");
  EXPECT_EQ(read(plist(t)), autostart::launch_agent_plist_text(old));
  EXPECT_TRUE(log.has_line_ending("当前从磁盘映像或隔离位置运行,不改写开机自启项"))
      << log.new_text();
}

}  // namespace
