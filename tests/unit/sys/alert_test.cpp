#include "sys/alert.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/tool_paths.hpp"
#include "support/fixture_home.hpp"
#include "support/scoped_cwd.hpp"
#include "support/scoped_env.hpp"
#include "support/stand_in_log.hpp"

namespace {
namespace fs = std::filesystem;
using ::testing::ElementsAre;

TEST(ShowAlert, PassesTitleAndTextAsScriptArgumentsNeverInsideTheScript) {
  test_support::FixtureHome home;
  test_support::StandInLog log(home.path());
  // Quotes, backslashes and the words "end run" would break or end the script if they were pasted
  // into it. As arguments after the -- they stay plain text.
  const std::string title = "Ha\"l \\ end run";
  const std::string text = "x\\y\n\"quoted\" & display dialog \"x\" -- $(id)";

  sys::show_alert(title, text);

  EXPECT_THAT(log.args_of("osascript"),
              ElementsAre(ElementsAre(
                  "-e", "on run argv", "-e",
                  "display dialog (item 2 of argv) with title (item 1 of argv) buttons {\"好\"} "
                  "default button 1 with icon stop giving up after 120",
                  "-e", "end run", "--", title, text)));
}

TEST(ShowAlert, ReturnsOnlyWhenTheDialogToolHasEnded) {
  test_support::FixtureHome home;
  const fs::path tools = home.path() / "tools";
  fs::create_directories(tools);
  const fs::path closed = home.path() / "closed";
  // The script sleeps before it creates the marker, so a call that returned early would find no
  // file.
  std::ofstream(tools / "osascript") << "#!/bin/sh\nsleep 0.3\ntouch '" << closed.string() << "'\n";
  fs::permissions(tools / "osascript", fs::perms::owner_all);
  platform::set_stand_in_dir(tools);

  sys::show_alert("Halvane", "text");

  EXPECT_TRUE(fs::exists(closed));
  // The folder is deleted together with home, so later tests must not be left pointing at it.
  platform::set_stand_in_dir({});
}

// A missing tool is no reason to run a namesake from PATH or the current folder instead.
TEST(ShowAlert, GoesOnWhenTheDialogToolIsMissing) {
  test_support::FixtureHome home;
  const fs::path elsewhere = home.path() / "elsewhere";
  fs::create_directories(elsewhere);
  const fs::path ran = home.path() / "ran";
  std::ofstream(elsewhere / "osascript") << "#!/bin/sh\ntouch '" << ran.string() << "'\n";
  fs::permissions(elsewhere / "osascript", fs::perms::owner_all);
  // Copied before PATH is replaced, so the old entries can be kept behind the new one.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  const test_support::ScopedEnv namesake_first("PATH", (elsewhere.string() + ":" + path).c_str());
  // With PATH above, this gives the namesake both ways of being found by its bare name. It is
  // declared after home and so undone before that folder is deleted.
  const test_support::ScopedCwd in_elsewhere(elsewhere);
  // This folder is never created, so the configured tool path leads nowhere.
  platform::set_stand_in_dir(home.path() / "no-tools");

  EXPECT_NO_THROW(sys::show_alert("Halvane", "text"));

  platform::set_stand_in_dir({});
  EXPECT_FALSE(fs::exists(ran));
}

}  // namespace
