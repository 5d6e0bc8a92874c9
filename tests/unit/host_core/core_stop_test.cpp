/*
 * Stops a core that ignores SIGTERM, a core whose child ignores it, and an empty slot. Processes
 * and signals are real, so the tests first wait until a process has set its signal handling; where
 * the grace period matters, a scripted clock makes it pass without waiting.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "host_fixture.hpp"
#include "macos/host/core_control.hpp"
#include "support/private_network.hpp"

namespace {
using namespace std::chrono_literals;
using halvane::host::CoreControl;
using ::testing::Each;
using ::testing::IsEmpty;
using ::testing::SizeIs;

TEST(StopCore, CoreThatIgnoresTermIsKilledAfterEightSeconds) {
  ASSERT_TRUE(test_support::enter_private_network());
  const auto stubborn = host_test::dev_core_with("ignores-term", "--ignore-term");
  host_test::ScriptedClock clock;
  CoreControl core(host_test::core_at(stubborn, &clock));
  core.store_core(core.spawn_core(3000));
  const pid_t pid = core.core_pid().value();
  // A SIGTERM sent before the core ignores it would end the core at once, and the grace period
  // would never run out.
  ASSERT_TRUE(host_test::wait_until_ignored(pid, SIGTERM));

  core.stop_core();

  // Asked every 100 ms until the grace was over, and only then killed.
  EXPECT_THAT(clock.sleeps(), SizeIs(80));
  EXPECT_THAT(clock.sleeps(), Each(100ms));
  EXPECT_EQ(host_test::log_count("core 在 8 秒内没有退出,强制结束"), 1u);
  EXPECT_FALSE(core.core_pid());
  EXPECT_THAT(host_test::child_processes(), IsEmpty());
}

TEST(StopCore, AChildThatIgnoresTermEndsWithTheCore) {
  const auto started = host_test::data_dir() / "core-children";
  // An ignored signal stays ignored across exec, so the background sleep survives SIGTERM, while
  // the sleep that replaces the script itself ends on it.
  const auto core_exe = host_test::write_script(
      host_test::data_dir() / "core-with-child",
      "(trap '' TERM; exec sleep 600) &\necho $! >> '" + started.string() + "'\nexec sleep 600");
  CoreControl core(host_test::core_at(core_exe));
  core.store_core(core.spawn_core(3000));
  ASSERT_TRUE(host_test::wait_until([&] { return host_test::pids_in(started).size() == 1; }));
  const pid_t child = host_test::pids_in(started).front();
  ASSERT_TRUE(host_test::wait_until_ignored(child, SIGTERM));

  core.stop_core();

  // The child belongs to the core and not to this process, so it is watched by pid and would not
  // show up in child_processes.
  EXPECT_TRUE(host_test::wait_until([&] { return host_test::process_gone(child); }));
  EXPECT_EQ(host_test::log_count("强制结束"), 0u) << "the core itself ended on SIGTERM";
  host_test::kill_all({child});
}

TEST(StopCore, EmptySlotReturnsAtOnceAndLogsNothing) {
  host_test::ScriptedClock clock;
  // Nothing is launched here, so locate_core can stay empty.
  CoreControl core({.locate_core = {}, .clock = &clock});
  core.stop_core();
  EXPECT_THAT(clock.sleeps(), IsEmpty());
  EXPECT_THAT(host_test::log_lines(), IsEmpty());
}

}  // namespace
