/*
 * Tests the tray menu without a desktop: a recording tray takes the place of the icon, and a
 * hand-driven queue that of the main thread. Choosing an entry either posts work to that queue,
 * which runs when the test drains it, or starts it on another thread. Tests therefore check the
 * effect before and after draining, or wait for it. Built state lives in a host-wide slot shared
 * by all tests, so each one must empty it when it ends.
 */
#include "macos/host/menu.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "autostart/launch_agent.hpp"
#include "autostart/login_item_launchctl.hpp"
#include "host_fixture.hpp"
#include "macos/host/tray_state.hpp"
#include "macos/host/tray_wake.hpp"
#include "recording_tray.hpp"
#include "support/scripted_core.hpp"

namespace {
using host_tray_test::HostHome;
using host_tray_test::LogWatch;
using host_tray_test::MainQueue;
using host_tray_test::ok_or_unreachable;
using host_tray_test::RecordingTray;
using host_tray_test::status_json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace fs = std::filesystem;

struct TrayTest : HostHome {
  // Runs before the members are destroyed, so the host lets go of the tray while the callbacks,
  // which point into this object, are still valid.
  ~TrayTest() { halvane::host::take_tray_state(); }

  void build() {
    halvane::host::build_tray({[this] {
                                 // The id is stored before the count rises, so a test that sees
                                 // shown == 1 reads the id of that call.
                                 show_thread = std::this_thread::get_id();
                                 ++shown;
                               },
                               [this] { ++quits; }, main.poster(), tray.factory()});
  }
  // Valid only after a build that succeeded; it dereferences the record unchecked.
  const host_tray_test::TrayRecord& record() const { return *tray.record(); }
  bool autostart_checked() const { return record().entry("autostart")->checked; }
  void disable_job() {
    ASSERT_TRUE(autostart::run_launchctl(
        "disable", autostart::launchctl_user_domain() + "/app.halvane.desktop", false));
  }

  RecordingTray tray;
  MainQueue main;
  std::atomic<int> shown = 0;
  std::atomic<std::thread::id> show_thread;
  int quits = 0;
};

std::string describe(const halvane::host::TrayMenuEntry& e) {
  // An empty id marks a separator.
  if (e.id.empty()) return "---";
  return e.id + "|" + e.text + (e.enabled ? "" : "|disabled") + (e.checkable ? "|check" : "");
}

TEST(BuildTray, ShowsTheMenuADimmedIconAndStartingUp) {
  TrayTest t;
  LogWatch log;
  t.build();
  std::vector<std::string> menu;
  for (const auto& entry : t.record().menu) menu.push_back(describe(entry));
  EXPECT_THAT(menu, ElementsAre("version|Halvane 0.0.55|disabled", "---", "show|显示窗口",
                                "remote|暂停远程访问", "autostart|登录时自动启动|check", "---",
                                "site|访问官网", "---", "quit|退出 Halvane"));
  EXPECT_FALSE(t.autostart_checked());
  EXPECT_EQ(t.record().tooltip, "Halvane 0.0.55 · 正在启动");
  ASSERT_EQ(t.record().images.size(), 1u);
  // Variant 1 is the dimmed icon, shown until a status is known.
  EXPECT_EQ(t.record().images[0].rgba, halvane::host::tray_icon(1).rgba);
  EXPECT_EQ(halvane::host::tray_state().variant, 1);
  EXPECT_TRUE(log.has_line_ending("托盘图标已创建"));
}

TEST(BuildTray, TheStartAtLoginMarkNeedsTheFileAndAJobThatIsNotDisabled) {
  TrayTest t;
  ASSERT_TRUE(autostart::write_launch_agent());
  t.build();
  EXPECT_TRUE(t.autostart_checked());

  t.disable_job();
  // Building again replaces the first tray, and the mark is worked out afresh.
  t.build();
  EXPECT_FALSE(t.autostart_checked()) << "a disabled job starts unchecked";
  EXPECT_TRUE(t.tray.record() != nullptr);
}

TEST(BuildTray, WithoutATrayTheFailureIsLoggedAndTheHostGoesOnWithoutAnIcon) {
  TrayTest t;
  LogWatch log;
  t.tray.failure = "桌面没有可用的系统托盘";
  testing::internal::CaptureStderr();
  t.build();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "创建托盘失败:桌面没有可用的系统托盘\n");
  EXPECT_TRUE(log.has_line_ending("创建托盘失败:桌面没有可用的系统托盘"));
  EXPECT_EQ(halvane::host::tray_state().status_item, nullptr);
  // With no status item both calls have nothing to update; reaching the end of the test is the
  // check.
  halvane::host::toggle_autostart_item();
  halvane::host::refresh_autostart_check();
}

TEST(BuildTray, TheDesktopTrayIsMissingOffscreenAndSaysSo) {
  TrayTest t;
  const host_tray_test::TestApplication offscreen("offscreen");
  LogWatch log;
  // No factory is passed, so the desktop's own tray is tried, and the offscreen platform offers
  // none.
  halvane::host::build_tray({[] {}, [] {}, t.main.poster()});
  EXPECT_EQ(halvane::host::tray_state().status_item, nullptr);
  EXPECT_NE(log.new_text().find("创建托盘失败:桌面没有可用的系统托盘"), std::string::npos);
}

TEST(TrayMenu, ShowSiteAndQuitGoWhereTheyBelong) {
  TrayTest t;
  t.build();
  t.tray.choose("show");
  ASSERT_TRUE(t.main.drain_until([&] { return t.shown == 1; }));
  EXPECT_NE(t.show_thread.load(), std::this_thread::get_id()) << "show runs apart";

  t.tray.choose("site");
  EXPECT_THAT(t.calls.wait_for("open", 1), ElementsAre(ElementsAre("https://halvane.app/")));

  // The version line is disabled and has no action: the final count of 1 comes from "quit" alone.
  t.tray.choose("version");
  t.tray.choose("quit");
  EXPECT_EQ(t.quits, 0) << "quit waits for the main queue";
  t.main.drain();
  EXPECT_EQ(t.quits, 1);
}

TEST(TrayMenu, StartAtLoginFollowsTheMarkAndAFailureTurnsItBack) {
  TrayTest t;
  t.build();
  const auto plist = autostart::launch_agent_plist_path().value();
  t.tray.choose("autostart");
  EXPECT_FALSE(fs::exists(plist)) << "switching waits for the main queue";
  t.main.drain();
  EXPECT_TRUE(fs::exists(plist));
  EXPECT_TRUE(t.autostart_checked());

  t.tray.choose("autostart");
  t.main.drain();
  EXPECT_FALSE(fs::exists(plist));
  EXPECT_FALSE(t.autostart_checked());

  // The LaunchAgents folder cannot be made where Library is a file.
  fs::remove_all(t.home.path() / "Library");
  std::ofstream(t.home.path() / "Library") << "file";
  // The mark is off here. Choosing the entry asks for on, the write fails because Library is a
  // file, and the mark must end up off again.
  t.tray.choose("autostart");
  t.main.drain();
  EXPECT_FALSE(t.autostart_checked()) << "the mark returns to what it was";
}

TEST(TrayMenu, RefreshingTheMarkReadsTheFileAndTheJob) {
  TrayTest t;
  t.build();
  ASSERT_TRUE(autostart::write_launch_agent());
  halvane::host::refresh_autostart_check();
  EXPECT_TRUE(t.autostart_checked());
  // The file is still there, so only the job's state can clear the mark.
  t.disable_job();
  halvane::host::refresh_autostart_check();
  EXPECT_FALSE(t.autostart_checked());
}

TEST(TrayMenu, RemotePausesOrResumesARegisteredComputerAndWakesThePoller) {
  TrayTest t;
  t.build();
  // The poller's wake channel, its sender in the host-wide slot until the test ends.
  auto [sender, wakes] = halvane::host::make_wake_channel();
  ASSERT_TRUE(halvane::host::install_tray_wake_sender(sender));
  struct Case {
    std::optional<std::string> status;
    std::vector<std::string> requests;
    bool woken;
  };
  // Only "paused" leads to a resume; "online" and "stopped" both lead to a pause. An unregistered
  // computer or an unreachable core ends after the status request, with no POST and no wake.
  const Case cases[] = {
      {status_json(true, "online"), {"GET /v1/status", "POST /v1/remote/pause"}, true},
      {status_json(true, "stopped"), {"GET /v1/status", "POST /v1/remote/pause"}, true},
      {status_json(true, "paused"), {"GET /v1/status", "POST /v1/remote/resume"}, true},
      {status_json(false, "paused"), {"GET /v1/status"}, false},
      {std::nullopt, {"GET /v1/status"}, false},
  };
  for (const auto& c : cases) {
    // A new core for each case, so its request list starts empty.
    test_support::ScriptedCore core;
    core.on("GET /v1/status", {ok_or_unreachable(c.status)});
    core.ok("POST /v1/remote/pause", "{}");
    core.ok("POST /v1/remote/resume", "{}");
    t.tray.choose("remote");
    ASSERT_TRUE(t.main.drain_until([&] { return core.requests().size() >= c.requests.size(); }));
    // A wake returns at once, so 10 seconds is only an upper limit. The absence of one takes the
    // full 300 ms to show, which is why that wait is short.
    const auto wait = c.woken ? std::chrono::milliseconds(10000) : std::chrono::milliseconds(300);
    EXPECT_EQ(wakes.wait_for(wait), c.woken) << c.requests.back();
    // Compared after the wait, so that an extra request sent late is also caught.
    EXPECT_EQ(core.requests(), c.requests);
  }
}

}  // namespace
