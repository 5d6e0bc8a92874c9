/*
 * Launches a core through CoreControl and checks what the child received and what the host
 * reports. The first test lets the host find the development core by itself and compares the
 * launch record that core writes with the expected arguments and environment. The second points
 * the host at a path that does not exist and runs the supervisor on a scripted clock, to see that
 * giving up lasts and is shown once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "datadir/guard.hpp"
#include "host_fixture.hpp"
#include "macos/host/core_control.hpp"
#include "macos/host/core_supervisor.hpp"
#include "support/private_network.hpp"
#include "support/scoped_env.hpp"
#include "support/stand_in_log.hpp"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using halvane::host::CoreControl;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr std::string_view kGiveUpText =
    "Halvane 的数据位置被其他程序占用或无法准备。请完全退出 Halvane "
    "后重新打开;若再次出现,请重启电脑后再试。";

// Splits each entry at its first '=', so a value may contain further ones.
std::map<std::string, std::string> own_environment() {
  std::map<std::string, std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    env[text.substr(0, text.find('='))] = text.substr(text.find('=') + 1);
  }
  return env;
}

// The test binary lies beside the development core, so the host finds it as it finds a shipped
// core beside itself.
TEST(SpawnCore, DevelopmentCoreBesideTheExecutableGetsTheHostsCommandLineAndEnvironment) {
  ASSERT_TRUE(test_support::enter_private_network());
  const fs::path& data_dir = host_test::data_dir();
  // This PATH lacks only /opt/homebrew/bin, so the expected value below ends with that one folder.
  const test_support::ScopedEnv path("PATH", "/usr/local/bin:/usr/bin");
  CoreControl core;

  auto child = core.spawn_core(2500);
  ASSERT_TRUE(child);
  // The pid is read before the child is moved into the slot.
  const pid_t pid = child->pid();
  core.store_core(std::move(child));
  // The core writes its launch record in its own time after the spawn, so reading it at once could
  // find nothing.
  ASSERT_TRUE(host_test::wait_until([] { return !host_test::core_launches().empty(); }));

  const auto launch = host_test::core_launches().at(0);
  EXPECT_EQ(launch["pid"], pid);
  EXPECT_THAT(launch["argv"].get<std::vector<std::string>>(),
              ElementsAre(host_test::dev_core().string(), "--data-dir", data_dir.string(),
                          "--require-datadir-protocol", "1", "--datadir-budget-ms", "2500"));
  // Comparing the whole environment, with four names overwritten, catches a variable that was lost
  // or added as well as a wrong value.
  auto expected = own_environment();
  const auto& home = datadir::require_data_home();
  expected["PATH"] = "/usr/local/bin:/usr/bin:/opt/homebrew/bin";
  expected["HOME"] = home.home.value();
  expected["OSTREL_HOME"] = home.ostrel_home.value();
  expected["OSTREL_PARENT_PID"] = std::to_string(::getpid());
  using Environment = std::map<std::string, std::string>;
  EXPECT_EQ(launch["env"].get<Environment>(), expected);
  EXPECT_EQ(host_test::log_count("core 已拉起(pid " + std::to_string(pid) + ")"), 1);

  // A core that honours SIGTERM is stopped without force.
  core.stop_core();
  EXPECT_FALSE(core.core_pid());
  EXPECT_EQ(host_test::log_count("强制结束"), 0);
  EXPECT_THAT(host_test::child_processes(), IsEmpty());
}

TEST(SpawnCore, CoreThatCannotBeStartedGivesUpWithOneDialogForTheWholeRun) {
  test_support::StandInLog dialogs(host_test::data_dir());
  // Declared before the core, which is given a pointer to it, so that it is destroyed after the
  // core.
  host_test::ScriptedClock clock;
  CoreControl core(host_test::core_at("/nonexistent/halvane-core", &clock));
  ::testing::internal::CaptureStderr();

  EXPECT_FALSE(core.spawn_core(3000));
  EXPECT_TRUE(core.core_given_up);
  // Supervision goes on without launching, and a later launch (after a failed update) fails
  // again without a second dialog.
  std::stop_source stop;
  // The hook runs before each scripted sleep and ends supervision at the first one that begins at
  // 100 s or later. No real time passes, and without the stop the supervisor would go on.
  clock.on_sleep = [&](auto at, auto) {
    if (at >= 100s) stop.request_stop();
  };
  halvane::host::supervise_core(core, stop.get_token());
  EXPECT_FALSE(core.spawn_core(3000));

  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("启动 core 失败:No such file or directory\n"
                             "数据目录协调未完成,本次运行不再自动重试\n"));
  // One line for each of the two direct spawn_core calls; a launch by the supervisor between them
  // would make it three.
  EXPECT_EQ(host_test::log_count(
                "启动 core 失败:No such file or directory(路径 /nonexistent/halvane-core)"),
            2);
  // The outer matcher accepts exactly one call of the tool. Title and text follow "--" as
  // arguments of their own, so neither is part of the script.
  EXPECT_THAT(dialogs.wait_for("osascript", 1),
              ElementsAre(ElementsAre("-e", "on run argv", "-e", ::testing::_, "-e", "end run",
                                      "--", "Halvane", std::string(kGiveUpText))));
  // The dialog's own thread waits for the dialog tool.
  EXPECT_TRUE(host_test::wait_until([] { return host_test::child_processes().empty(); }));
}

}  // namespace
