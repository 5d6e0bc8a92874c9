/*
 * Follows the icon's status from the core's replies to the drawn icon: read_tray_status turns
 * scripted replies into a snapshot, a wake channel starts polls early, and the poller posts work
 * that shows the snapshot. PollerRun joins these, with the poller on its own thread and the posted
 * work held in a MainQueue until the test drains it. The tray state and the wake sender's slot are
 * shared by the whole process, so a run must end its thread and take the state away before the
 * next one starts.
 */
#include "macos/host/status_poller.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "host_fixture.hpp"
#include "macos/host/menu.hpp"
#include "macos/host/tray_state.hpp"
#include "recording_tray.hpp"
#include "support/scripted_core.hpp"

namespace {
using host_tray_test::HostHome;
using host_tray_test::MainQueue;
using host_tray_test::ok_or_unreachable;
using host_tray_test::RecordingTray;
using host_tray_test::status_json;
using test_support::ScriptedCore;
using ::testing::ElementsAre;
using text::Tone;

// The first read must leave rev and epoch in the cursor, as 41 and 7; the 2 running calls go into
// the tooltip's sum.
constexpr const char* kCalls = R"({"epoch":7,"rev":41,"reset":false,"running":2,"events":[]})";
// Three of these five jobs count, which with the 2 running calls makes the 5 in the tooltip. The
// last status differs from the second only in case; counting it besides the first three would give
// 6.
constexpr const char* kJobs = R"({"jobs":[
  {"job_id":"a","status":"queued","project":"p"},
  {"job_id":"b","status":"running","project":"p"},
  {"job_id":"c","status":"stop_requested","project":"p"},
  {"job_id":"d","status":"completed","project":"p"},
  {"job_id":"e","status":"Running","project":"p"}]})";

TEST(ReadTrayStatus, CountsRunningCallsAndLiveJobsOfARegisteredComputer) {
  HostHome t;
  ScriptedCore core;
  core.ok("GET /v1/status", status_json(true, "online"));
  core.ok("GET /v1/activity/calls", kCalls);
  core.ok("GET /v1/activity/jobs", kJobs);
  halvane::host::ActivityCursor cursor;
  const auto snapshot = halvane::host::read_tray_status(cursor);
  EXPECT_EQ(snapshot.tooltip, "Halvane 0.0.55 · 已连接 · 5 个调用进行中");
  EXPECT_FALSE(snapshot.paused);
  EXPECT_EQ(snapshot.tone, Tone::Ok);
  EXPECT_EQ(cursor.after, 41u);
  EXPECT_EQ(cursor.epoch, 7u);

  // Read again with the same cursor: the first request sent after=0 and no epoch, this one has to
  // send after=41 and epoch=7.
  halvane::host::read_tray_status(cursor);
  EXPECT_THAT(
      core.requests(),
      ElementsAre("GET /v1/status", "GET /v1/activity/calls?after=0&wait=0",
                  "GET /v1/activity/jobs", "GET /v1/status",
                  "GET /v1/activity/calls?after=41&epoch=7&wait=0", "GET /v1/activity/jobs"));
}

TEST(ReadTrayStatus, FailingPartsCountNothingAndAnUnregisteredComputerIsNotAsked) {
  HostHome t;
  struct Case {
    const char* name;
    // Without a value, the request for this part fails; the same holds for calls and jobs.
    std::optional<std::string> status;
    std::optional<std::string> calls;
    std::optional<std::string> jobs;
    std::string tooltip;
    bool paused;
    Tone tone;
    // 1 when the status reply already ends the read, 3 when calls and jobs are asked for too, even
    // if both then fail.
    std::size_t requests;
    std::uint64_t after;  // a failed or unasked page leaves the cursor at 3
  };
  const Case cases[] = {
      {"core unreachable", std::nullopt, kCalls, kJobs, "Halvane 0.0.55 · 正在启动", false,
       Tone::Neutral, 1, 3},
      {"unregistered", status_json(false, "stopped"), kCalls, kJobs, "Halvane 0.0.55 · 已断开",
       false, Tone::Err, 1, 3},
      {"calls fail", status_json(true, "online"), std::nullopt, kJobs,
       "Halvane 0.0.55 · 已连接 · 3 个调用进行中", false, Tone::Ok, 3, 3},
      {"jobs fail", status_json(true, "online"), kCalls, std::nullopt,
       "Halvane 0.0.55 · 已连接 · 2 个调用进行中", false, Tone::Ok, 3, 41},
      {"paused", status_json(true, "paused"), std::nullopt, std::nullopt, "Halvane 0.0.55 · 已暂停",
       true, Tone::Warn, 3, 3},
  };
  for (const auto& c : cases) {
    ScriptedCore core;
    core.on("GET /v1/status", {ok_or_unreachable(c.status)});
    core.on("GET /v1/activity/calls", {ok_or_unreachable(c.calls)});
    core.on("GET /v1/activity/jobs", {ok_or_unreachable(c.jobs)});
    // Starts at values other than zero, so that a cursor reset by a failed read would show. Only
    // the "jobs fail" row gets a calls reply, and it moves after from 3 to 41.
    halvane::host::ActivityCursor cursor{3, 9};
    const auto snapshot = halvane::host::read_tray_status(cursor);
    EXPECT_EQ(snapshot.tooltip, c.tooltip) << c.name;
    EXPECT_EQ(snapshot.paused, c.paused) << c.name;
    EXPECT_EQ(snapshot.tone, c.tone) << c.name;
    EXPECT_EQ(core.requests().size(), c.requests) << c.name;
    EXPECT_EQ(cursor.after, c.after) << c.name;
  }
}

TEST(TrayPollInterval, IsThreeSecondsWhileTheWindowRunsElseTen) {
  EXPECT_EQ(halvane::host::tray_poll_interval(true), std::chrono::seconds(3));
  EXPECT_EQ(halvane::host::tray_poll_interval(false), std::chrono::seconds(10));
}

// One process may run pollers one after another (a test host, a host started again in the same
// process): the slot keeps a sender only while its poller is there to be woken.
TEST(TrayWakeSlot, KeepsTheFirstSenderWhileItsReceiverIsThereAndThenTakesTheNext) {
  using std::chrono::milliseconds;
  {
    // Both receivers end with this block. That alone frees the slot: nothing uninstalls the first
    // sender.
    auto [first, first_wakes] = halvane::host::make_wake_channel();
    ASSERT_TRUE(halvane::host::install_tray_wake_sender(first));
    auto [second, second_wakes] = halvane::host::make_wake_channel();
    EXPECT_FALSE(halvane::host::install_tray_wake_sender(second));
    halvane::host::wake_tray_poller();
    // A wait of zero only looks at what is already there, so the wake must have arrived by the
    // time wake_tray_poller returns.
    EXPECT_TRUE(first_wakes.wait_for(milliseconds(0)));
    EXPECT_FALSE(second_wakes.wait_for(milliseconds(0)));
  }
  auto [next, next_wakes] = halvane::host::make_wake_channel();
  EXPECT_TRUE(halvane::host::install_tray_wake_sender(next));
  halvane::host::wake_tray_poller();
  EXPECT_TRUE(next_wakes.wait_for(milliseconds(0)));
}

// A menu-bar icon built with the recording tray, the test thread as the main thread, and the
// poller's loop on a thread of its own, counting its polls.
struct PollerRun : HostHome {
  // The hooks are filled before the thread starts, because the poller uses them from its first
  // round. The state with the icon is also in place by then.
  PollerRun() {
    halvane::host::build_tray({[] {}, [] {}, main.poster(), tray.factory()});
    auto [wake_sender, wake] = halvane::host::make_wake_channel();
    sender.emplace(std::move(wake_sender));
    // With the second hook false the next regular poll is ten seconds away, so further polls
    // within a short test come from wakes.
    hooks = {[this] { return shutting_down.load(); }, [] { return false; },
             [this](std::function<void()> work) {
               main.poster()(std::move(work));
               // Counted after posting: once polls reads n, the n-th piece of work is already
               // queued and the next drain runs it.
               ++polls;
             }};
    poller = std::jthread([this, wake = std::move(wake)](std::stop_token stop) mutable {
      halvane::host::poll_tray_status(std::move(wake), hooks, stop);
    });
  }
  ~PollerRun() {
    // The thread is joined first, while the queue, the hooks and the counters it uses are still
    // alive. Only then is the state taken, which destroys the icon and leaves none for the next
    // test.
    poller.request_stop();
    poller.join();
    halvane::host::take_tray_state();
  }
  // Waits (a long while at most) until the poller has posted `count` times.
  bool polled(int count) {
    return main.drain_until([&] { return polls.load() >= count; });
  }
  const host_tray_test::TrayRecord& record() const { return *tray.record(); }
  const std::string& remote_text() const { return record().entry("remote")->text; }

  ScriptedCore core;
  RecordingTray tray;
  MainQueue main;
  // Optional because the sender only exists once the constructor's body has made the channel.
  std::optional<halvane::host::WakeSender> sender;
  halvane::host::PollerHooks hooks;
  std::atomic<bool> shutting_down = false;
  std::atomic<int> polls = 0;
  std::jthread poller;
};

TEST(StatusPoller, TheMainThreadShowsOnlyTheLatestSnapshotAndRedrawsOnAVariantChange) {
  PollerRun t;
  t.core.ok("GET /v1/status", status_json(true, "paused"));
  // The core above answers only after the poller started; its first poll may have found none.
  t.sender->send();
  ASSERT_TRUE(t.main.drain_until([&] { return t.remote_text() == "恢复远程访问"; }));
  EXPECT_EQ(t.record().images.size(), 1u) << "paused is dimmed, as the icon started";

  // Two polls before the main thread runs: the second wins.
  t.core.ok("GET /v1/status", status_json(false, "stopped"));
  // From here to the drain below nothing runs posted work, so both snapshots are pending together.
  // The loops watch the counter because polled() would drain and show the first one.
  const int before = t.polls;
  t.sender->send();
  while (t.polls < before + 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  t.core.ok("GET /v1/status", status_json(true, "online"));
  t.sender->send();
  while (t.polls < before + 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  t.main.drain();
  EXPECT_EQ(t.record().tooltip, "Halvane 0.0.55 · 已连接");
  EXPECT_EQ(t.remote_text(), "暂停远程访问");
  // One image from the start and one for the online state. Drawing the stopped snapshot as well
  // would make it 3.
  ASSERT_EQ(t.record().images.size(), 2u);
  EXPECT_EQ(t.record().images.back().rgba, halvane::host::tray_icon(0).rgba);

  t.sender->send();
  ASSERT_TRUE(t.polled(before + 3));
  EXPECT_EQ(t.record().images.size(), 2u) << "the same variant is not drawn again";
}

TEST(StatusPoller, WakesDuringAPollCauseOneMorePollAndShuttingDownStopsPolling) {
  PollerRun t;
  ASSERT_TRUE(t.polled(1));
  // Holding the reply keeps the second poll inside its request, so the wakes below arrive while
  // the poller is busy and cannot each start a poll.
  t.core.hold("GET /v1/status");
  t.sender->send();
  ASSERT_TRUE(t.core.wait_for_calls("GET /v1/status", 2));
  for (int i = 0; i < 5; ++i) t.sender->send();  // while the second poll waits for the core
  t.core.release("GET /v1/status");
  // One poll at the start, one that was held, and one for the five wakes together: 3.
  ASSERT_TRUE(t.polled(3));
  // The next poll is ten seconds away: another one now would mean a wake was counted twice.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(t.polls, 3);

  // Set before the wake, so that the poller it rouses already finds the flag and asks the core
  // nothing.
  t.shutting_down = true;
  const auto requests = t.core.requests().size();
  t.sender->send();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(t.core.requests().size(), requests);
  EXPECT_EQ(t.polls, 3);
}

TEST(StatusPoller, WithoutAnIconSnapshotsAreTakenAndDropped) {
  PollerRun t;
  ASSERT_TRUE(t.polled(1));
  // Moves the icon out of the shared state. The work of the second poll then runs inside polled()
  // and finds no icon to change.
  auto state = halvane::host::take_tray_state();
  t.core.ok("GET /v1/status", status_json(true, "online"));
  t.sender->send();
  ASSERT_TRUE(t.polled(2));
  halvane::host::tray_state() = std::move(state);
  // The icon is back, but the online snapshot went with the earlier work. If it had been kept,
  // this call would show it.
  halvane::host::apply_tray_status();
  EXPECT_NE(t.record().tooltip, "Halvane 0.0.55 · 已连接") << "the snapshot was already taken";
}

}  // namespace
