// The live Store against the development core with simulated assistants.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "api/token.hpp"
#include "support/data_home.hpp"
#include "support/dev_core.hpp"
#include "support/fake_store_links.hpp"
#include "support/fixture_home.hpp"
#include "support/private_network.hpp"
#include "support/ui_runtime.hpp"
#include "text/labels.hpp"
#include "ui/executor.hpp"
#include "ui/state/store.hpp"

namespace {

using halvane::ui::state::PrefsFile;
using halvane::ui::state::production_store_links;
using halvane::ui::state::Store;
using namespace std::chrono_literals;

// Joins a real DevCore process to a Store with production links and a PoolExecutor. Replies
// therefore take real time, while the Store's timers move only when `run_until` advances the
// scheduler.
class StoreAgainstDevCore : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first so that the core and the Store's links are both created inside this network.
    ASSERT_TRUE(test_support::enter_private_network());
    core_ =
        std::make_unique<test_support::DevCore>(data_dir_, std::vector<std::string>{"--simulate"});
    ASSERT_TRUE(core_->ready());
    // The process outlives a single test, so a token remembered from an earlier core must not be
    // used with this one.
    api::forget_local_api_token();
    rt_ =
        std::make_unique<test_support::TestRuntime>(std::make_unique<halvane::ui::PoolExecutor>());
    store_ = std::make_unique<Store>(
        PrefsFile(data_dir_ / "desktop-ui.json"),
        test_support::without_update_service(production_store_links(data_dir_)));
  }
  // Ends the Store while the runtime and the core still exist. This also runs after a failed
  // assertion in SetUp, where resetting an empty pointer does nothing.
  void TearDown() override { store_.reset(); }

  // Lets seconds pass for the tick while waiting for `done`, for 30 s at most.
  template <class Pred>
  bool run_until(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // One second of scheduler time, then about 100 ms of real time (20 rounds of 5 ms) for the
      // threads and the core to answer. `done` is checked only between such steps, so it can miss
      // a state that comes and goes within one.
      rt_->scheduler().advance(1000ms);
      for (int i = 0; i < 20; ++i) {
        test_support::process_ui_events();
        std::this_thread::sleep_for(5ms);
      }
    }
    return true;
  }
  const halvane::ui::state::StoreState& state() const { return store_->state(); }

  // The order matters: `data_home_` is built from `home_`, and `data_dir_` from `data_home_`.
  // Destruction runs the other way, so the directories outlast the core that uses them.
  test_support::FixtureHome home_;
  test_support::ScopedDataHome data_home_{home_.path()};
  std::filesystem::path data_dir_ = data_home_.data_dir();
  std::unique_ptr<test_support::DevCore> core_;
  std::unique_ptr<test_support::TestRuntime> rt_;
  std::unique_ptr<Store> store_;
};

void expect_consistent_feed(const halvane::ui::state::StoreState& s) {
  std::uint64_t running = 0;
  for (std::size_t i = 0; i < s.events.size(); ++i) {
    if (i > 0) {
      EXPECT_GT(s.events[i - 1].id, s.events[i].id) << "newest first, no repeats";
    }
    // Counts the running calls anew, leaving out automatic ones, to check the number the Store
    // keeps beside the list.
    if (s.events[i].state == "running" && !text::is_automatic_call(s.events[i])) ++running;
  }
  EXPECT_EQ(s.running_calls, running);
  EXPECT_LE(s.events.size(), 300u);
}

TEST_F(StoreAgainstDevCore, FollowsTheSimulatedAssistants) {
  // Waiting for four events here gives meaning to the later check that fewer than four are left
  // after clearing.
  ASSERT_TRUE(run_until([&] { return state().status && state().events.size() >= 4; }));
  EXPECT_TRUE(state().activity_loaded);
  EXPECT_FALSE(state().activity_error);
  expect_consistent_feed(state());

  // A call seen running is later updated in place, not added twice.
  std::optional<std::uint64_t> running_id;
  ASSERT_TRUE(run_until([&] {
    for (const auto& e : state().events) {
      if (e.state == "running") running_id = e.id;
    }
    return running_id.has_value();
  }));
  ASSERT_TRUE(run_until([&] {
    // If the id leaves the feed the wait goes on and times out, so a call that came back under
    // another id would not pass.
    for (const auto& e : state().events) {
      if (e.id == *running_id) return e.state != "running";
    }
    return false;
  }));
  expect_consistent_feed(state());

  // Clearing starts the core's record afresh; the feed follows the new epoch.
  const auto epoch = state().activity_epoch;
  store_->clear_calls();
  // The epoch has to change first; before that, the old events would satisfy the next wait at
  // once.
  ASSERT_TRUE(run_until([&] { return state().activity_epoch != epoch; }));
  ASSERT_TRUE(run_until([&] { return !state().events.empty(); }));
  EXPECT_LT(state().events.size(), 4u) << "only what came after the clearing";
  expect_consistent_feed(state());
}

TEST_F(StoreAgainstDevCore, ReportsTheStoppedCoreAndItsReturn) {
  ASSERT_TRUE(run_until([&] { return state().status.has_value() && state().activity_loaded; }));
  core_->stop();
  ASSERT_TRUE(run_until([&] { return state().status_failed && state().activity_error; }));
  EXPECT_TRUE(state().toasts.empty());

  // Toasts expire while the seconds pass, so every one shown is noted.
  QStringList shown;
  // Connected before the new core starts, or the toast could appear and expire unseen.
  QObject::connect(store_.get(), &Store::changed, [&] {
    for (const auto& t : state().toasts) {
      if (!shown.contains(t.text)) shown << t.text;
    }
  });
  // Uses the same data directory, the path from which the Store's links were made, so the running
  // Store can find the new core.
  core_ =
      std::make_unique<test_support::DevCore>(data_dir_, std::vector<std::string>{"--simulate"});
  ASSERT_TRUE(core_->ready());
  ASSERT_TRUE(run_until([&] { return !state().status_failed && !state().activity_error; }));
  EXPECT_EQ(shown, QStringList{"Halvane 后台服务意外停止，已自动重启"});
}

}  // namespace
