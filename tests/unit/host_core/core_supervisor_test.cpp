#include "macos/host/core_supervisor.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>

#include "host_fixture.hpp"
#include "support/stand_in_log.hpp"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using halvane::host::CoreControl;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Runs the supervisor on the test's thread against real core processes, with scripted time.
// Before each check it waits until the core has really ended when it is due to, so that what
// the check sees does not depend on the machine's speed.
class SupervisorRun {
 public:
  // How long each core, by launch, runs before it is killed (for the check that then finds it
  // ended); none: it ends by itself and is waited for.
  explicit SupervisorRun(fs::path core_exe,
                         std::vector<std::optional<std::chrono::seconds>> runs = {})
      : core_(host_test::core_at(core_exe, &clock_)), runs_(std::move(runs)) {
    clock_.on_sleep = [this](auto at, auto delay) { before_sleep(at, delay); };
  }

  CoreControl& core() { return core_; }

  // The host's first launch at time 0.
  void launch_first() { core_.store_core(core_.spawn_core(3000)); }

  // Supervision until the scripted time reaches `end`.
  void run_until(std::chrono::seconds end) {
    end_ = end;
    std::stop_source stop;
    stop_ = stop;
    halvane::host::supervise_core(core_, stop.get_token());
  }

  std::vector<std::chrono::seconds> launch_times() const { return launches_; }

 private:
  void before_sleep(std::chrono::milliseconds at, std::chrono::milliseconds delay) {
    if (at >= end_) {
      stop_.request_stop();
      return;
    }
    const auto pid = core_.core_pid();
    if (pid && pid != last_pid_) {
      last_pid_ = pid;
      launched_at_ = std::chrono::duration_cast<std::chrono::seconds>(at);
      launches_.push_back(*launched_at_);
    }
    if (!pid || delay != halvane::host::kCoreCheckInterval) return;
    const std::size_t index = launches_.size() - 1;
    const auto run = index < runs_.size() ? runs_[index] : std::nullopt;
    if (run && at + delay - *launched_at_ < *run) return;
    if (run) ::kill(*pid, SIGKILL);
    ASSERT_TRUE(host_test::wait_for_zombie(*pid));
  }

  host_test::ScriptedClock clock_;
  CoreControl core_;
  std::vector<std::optional<std::chrono::seconds>> runs_;
  std::stop_source stop_{std::nostopstate};
  std::chrono::seconds end_{0};
  std::optional<pid_t> last_pid_;
  std::optional<std::chrono::seconds> launched_at_;
  std::vector<std::chrono::seconds> launches_;
};

TEST(SuperviseCore, CoreThatExitsAtOnceIsRestartedWithGrowingBackOff) {
  SupervisorRun run(host_test::dev_core_with("exits-1", "--exit-with 1"));
  run.launch_first();
  run.run_until(230s);

  // Checks every 3 s; each restart follows the check that saw the end after 1, 2, 5, 15, 60,
  // 60 s: 3+1, 7+2, 12+5, 20+15, 38+60, 101+60, 164+60.
  EXPECT_THAT(run.launch_times(), ElementsAre(0s, 4s, 9s, 17s, 35s, 98s, 161s, 224s));
  EXPECT_THAT(host_test::core_launches(), SizeIs(8));
  run.core().stop_core();
  EXPECT_THAT(host_test::child_processes(), IsEmpty());
}

TEST(SuperviseCore, RunOfMoreThanTwoMinutesStartsTheBackOffAgain) {
  const fs::path sleeper =
      host_test::write_script(host_test::data_dir() / "sleeper", "exec sleep 600");
  struct Case {
    std::chrono::seconds third_core_runs;
    std::chrono::seconds next_delay;
  } cases[] = {
      // Last seen running 120 s after its launch: not more than 120 s, the count goes on.
      {123s, 5s},
      // Seen running 123 s after its launch: healthy, the next restart is the first again.
      {126s, 1s},
  };
  for (const auto& c : cases) {
    SupervisorRun run(sleeper, {0s, 0s, c.third_core_runs, 1h});
    run.launch_first();
    run.run_until(200s);
    const auto launches = run.launch_times();
    ASSERT_THAT(launches, SizeIs(4));
    EXPECT_EQ(launches[1], 4s);
    EXPECT_EQ(launches[2], 9s);
    EXPECT_EQ(launches[3] - (launches[2] + c.third_core_runs), c.next_delay)
        << "third core ran " << c.third_core_runs.count() << " s";
    run.core().stop_core();
  }
  EXPECT_THAT(host_test::zombie_children(), IsEmpty());
}

TEST(SuperviseCore, DataLocationNotReadyGivesUpWithOneDialog) {
  struct Case {
    const char* name;
    const char* flags;
  } cases[] = {
      {"exits-78", "--exit-with 78"},
      // A usage error (status 2) of a core that was given the data-directory flags.
      {"exits-2", "--no-such-flag"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::StandInLog dialogs(host_test::data_dir());
    const auto before = host_test::log_count("core 已拉起");
    SupervisorRun run(host_test::dev_core_with(c.name, c.flags));
    ::testing::internal::CaptureStderr();
    run.launch_first();
    run.run_until(100s);
    // A launch after a failed update installation that ends the same way: still one dialog.
    run.launch_first();
    run.run_until(200s);
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(host_test::log_count("core 已拉起") - before, 2u);
    EXPECT_TRUE(run.core().core_given_up);
    EXPECT_THAT(dialogs.wait_for("osascript", 1), SizeIs(1));
    EXPECT_THAT(dialogs.args_of("osascript").at(0).back(), HasSubstr("数据位置被其他程序占用"));
    EXPECT_EQ(err.find("数据目录协调未完成,本次运行不再自动重试\n"),
              err.rfind("数据目录协调未完成,本次运行不再自动重试\n"));
    run.core().stop_core();
  }
  // The dialogs' own threads wait for the dialog tool.
  EXPECT_TRUE(host_test::wait_until([] { return host_test::child_processes().empty(); }));
}

TEST(SuperviseCore, WhatACrashedCoreStartedEndsWithIt) {
  const fs::path started = host_test::data_dir() / "core-children";
  const fs::path crashing =
      host_test::write_script(host_test::data_dir() / "crashing",
                              "sleep 600 &\necho $! >> '" + started.string() + "'\nkill -KILL $$");
  SupervisorRun run(crashing);
  run.launch_first();
  run.run_until(20s);
  // Launched at 0, 4, 9 and 17 s: each core but the last was seen to end and was replaced.
  const auto children = host_test::pids_in(started);
  ASSERT_THAT(children, SizeIs(4));
  for (std::size_t i = 0; i + 1 < children.size(); ++i) {
    EXPECT_TRUE(host_test::wait_until([&] { return host_test::process_gone(children[i]); }))
        << "the child of core " << i + 1 << " outlived it";
  }
  run.core().stop_core();
  EXPECT_TRUE(host_test::wait_until([&] { return host_test::process_gone(children.back()); }));
  host_test::kill_all(children);
}

TEST(SuperviseCore, PausesWhileTheHostIsShuttingDown) {
  SupervisorRun run(host_test::dev_core_with("exits-1", "--exit-with 1"));
  run.core().shutting_down = true;
  run.launch_first();
  run.run_until(60s);
  EXPECT_THAT(run.launch_times(), ElementsAre(0s));
  // The ended core stays in the slot for whoever stops it.
  EXPECT_TRUE(run.core().core_pid());
  run.core().stop_core();
  EXPECT_THAT(host_test::child_processes(), IsEmpty());
}

TEST(SuperviseCore, RealTimeSupervisorRestartsACoreThatExits) {
  const fs::path exits = host_test::dev_core_with("exits-1", "--exit-with 1");
  CoreControl core(host_test::core_at(exits));
  core.store_core(core.spawn_core(3000));
  {
    auto supervisor = halvane::host::start_core_supervisor(core);
    // The first launch, then restarts 1 s after the check at 3 s and 2 s after the one at 7 s.
    EXPECT_TRUE(host_test::wait_until([] { return host_test::core_launches().size() >= 3; }, 60s));
  }
  core.stop_core();
  EXPECT_EQ(host_test::log_count("core 已拉起"), 3u);
  EXPECT_THAT(host_test::child_processes(), IsEmpty());
}

}  // namespace
