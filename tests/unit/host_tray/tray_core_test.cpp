// The menu-bar icon against the development core: what the poller shows for its states, and the
// pause and resume requests of the menu.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "api/json.hpp"
#include "api/token.hpp"
#include "host_fixture.hpp"
#include "macos/host/menu.hpp"
#include "macos/host/status_poller.hpp"
#include "macos/host/tray_state.hpp"
#include "recording_tray.hpp"
#include "support/dev_core.hpp"
#include "support/private_network.hpp"

namespace {
using host_tray_test::MainQueue;
using host_tray_test::RecordingTray;
using Clock = std::chrono::steady_clock;

// "Halvane 0.0.55 · 已连接 · N 个调用进行中" with N at least 1.
bool online_with_calls(const std::string& tooltip) {
  const std::string head = "Halvane 0.0.55 · 已连接 · ";
  const std::string tail = " 个调用进行中";
  if (!tooltip.starts_with(head) || !tooltip.ends_with(tail)) return false;
  // What is left between head and tail must be a number without a leading zero: "1" and "12" pass,
  // while "", "0" and "03" do not.
  const auto count = tooltip.substr(head.size(), tooltip.size() - head.size() - tail.size());
  return !count.empty() && count[0] != '0' &&
         count.find_first_not_of("0123456789") == std::string::npos;
}

// Runs the development core, the poller and the recording tray together. A choice goes from the
// tray to the core as a request, and the core's new state comes back through a poll and main_ to
// the record. Tests seed the state file before start_core and start the tray after it.
class TrayWithCore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::enter_private_network());
    data_dir_ = test_support::use_test_data_home();
    home_.emplace();
  }

  void TearDown() override {
    // Assigning an empty jthread asks the running one to stop and joins it, so the poller has
    // ended before the state is taken and before main_ is destroyed.
    poller_ = {};
    halvane::host::take_tray_state();
  }

  void seed_status(const std::string& status) {
    std::ofstream(data_dir_ / "devcore-state.json") << R"({"status":)" << status << "}";
  }

  void start_core() {
    // Ends the old core before the new one is made; a plain assignment would have both on the same
    // data folder for a moment.
    core_.reset();
    core_ = std::make_unique<test_support::DevCore>(data_dir_);
    ASSERT_TRUE(core_->ready());
    api::forget_local_api_token();
  }

  void start_tray() {
    halvane::host::build_tray({[] {}, [] {}, main_.poster(), tray_.factory()});
    poller_ = halvane::host::start_status_poller(
        {[] { return false; }, [] { return false; }, main_.poster()});
  }

  // Wakes the poller every second until the icon shows what `done` looks for.
  bool shows(const std::function<bool()>& done) {
    // Up to 20 rounds of at most a second or so. Waking again in each round matters because a poll
    // may have read the core just before its state changed.
    for (int second = 0; second < 20; ++second) {
      halvane::host::wake_tray_poller();
      if (main_.drain_until(done, std::chrono::seconds(1))) return true;
    }
    return false;
  }

  // Needs start_tray first: until an icon is created there is no record to refer to.
  const host_tray_test::TrayRecord& record() const { return *tray_.record(); }
  std::string remote_text() const { return record().entry("remote")->text; }
  std::uint8_t variant() const { return halvane::host::tray_state().variant; }

  // Reads the log from its beginning on each call, in the order written, so that sizes and
  // positions from two calls can be compared. A log that does not exist yet gives an empty list.
  std::vector<std::string> requests() const {
    std::vector<std::string> lines;
    std::ifstream in(data_dir_ / "devcore-requests.jsonl");
    for (std::string line; std::getline(in, line);) {
      const auto request = api::Json::parse(line);
      lines.push_back(request["method"].get<std::string>() + " " +
                      request["path"].get<std::string>());
    }
    return lines;
  }

  std::filesystem::path data_dir_;
  std::optional<test_support::FixtureHome> home_;
  std::unique_ptr<test_support::DevCore> core_;
  RecordingTray tray_;
  MainQueue main_;
  std::jthread poller_;
};

TEST_F(TrayWithCore, FollowsTheCoreFromOnlineWithCallsToPausedToStopped) {
  // Set before the core starts, and kept until the test ends.
  host_tray_test::ScopedEnv simulate("HALVANE_DEVCORE_SIMULATE", "1");
  seed_status(R"({"tunnel":"online","logged_in":true,"device_registered":true})");
  start_core();
  start_tray();

  ASSERT_TRUE(shows([&] { return online_with_calls(record().tooltip); })) << record().tooltip;
  EXPECT_EQ(variant(), 0);
  EXPECT_EQ(remote_text(), "暂停远程访问");

  // Pausing from the menu: the icon shows it long before the next regular poll, ten seconds on.
  const auto polled = requests().size();
  // Waits for a fresh request, so that the ten seconds to the next regular poll have only just
  // begun. A change within the five seconds allowed below then cannot come from that poll.
  ASSERT_TRUE(main_.drain_until([&] { return requests().size() > polled; }));
  const auto chosen = Clock::now();
  tray_.choose("remote");
  ASSERT_TRUE(
      main_.drain_until([&] { return remote_text() == "恢复远程访问"; }, std::chrono::seconds(5)));
  RecordProperty(
      "pause_shown_ms",
      std::to_string(
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - chosen).count()));
  EXPECT_EQ(variant(), 1);
  const auto sent = requests();
  const auto pause = std::find(sent.begin(), sent.end(), "POST /v1/remote/pause");
  ASSERT_NE(pause, sent.end());
  // Searches from the pause onwards, as the polls before it have left the same line in the log.
  EXPECT_NE(std::find(pause, sent.end(), "GET /v1/status"), sent.end()) << "a poll follows";

  tray_.choose("remote");
  // Text and variant must hold at the same moment, because both come from the same snapshot.
  ASSERT_TRUE(shows([&] { return remote_text() == "暂停远程访问" && variant() == 0; }));
  EXPECT_THAT(requests(), ::testing::Contains("POST /v1/remote/resume"));

  core_->stop();
  // A status that cannot be read counts as not paused, so the entry offers pausing again while the
  // icon is dimmed.
  ASSERT_TRUE(shows([&] { return record().tooltip == "Halvane 0.0.55 · 正在启动"; }));
  EXPECT_EQ(variant(), 1);
  EXPECT_EQ(remote_text(), "暂停远程访问");
}

TEST_F(TrayWithCore, RemoteSendsNothingForAComputerThatIsNotRegistered) {
  start_core();
  start_tray();
  ASSERT_TRUE(shows([&] { return record().tooltip != "Halvane 0.0.55 · 正在启动"; }));
  const auto statuses = [&] {
    const auto sent = requests();
    return std::count(sent.begin(), sent.end(), "GET /v1/status");
  };
  const auto before = statuses();
  tray_.choose("remote");
  ASSERT_TRUE(main_.drain_until([&] { return statuses() > before; }));
  // The wait above ends at the first new status request. The extra half second gives a POST sent
  // after it time to reach the log.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (const auto& request : requests())
    EXPECT_THAT(request, ::testing::Not(::testing::StartsWith("POST")));
  EXPECT_EQ(remote_text(), "暂停远程访问");
}

}  // namespace
