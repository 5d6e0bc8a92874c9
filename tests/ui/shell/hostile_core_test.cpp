// The window's Store and views against a core that misbehaves: long texts reach the views cut,
// hostile replies end as the user's error text, and memory stays bounded.
#include "support/hostile_core.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <memory>
#include <thread>

#include "api/error.hpp"
#include "api/token.hpp"
#include "base/readable.hpp"
#include "base/unicode.hpp"
#include "support/data_home.hpp"
#include "support/fake_store_links.hpp"
#include "support/fixture_home.hpp"
#include "support/private_network.hpp"
#include "support/ui_runtime.hpp"
#include "text/connection.hpp"
#include "ui/executor.hpp"
#include "ui/shell/banners.hpp"
#include "ui/state/store.hpp"

namespace {

using halvane::ui::state::PrefsFile;
using halvane::ui::state::production_store_links;
using halvane::ui::state::Store;
using namespace std::chrono_literals;

using test_support::kMemoryBound;

// The cut keeps kReadableChars characters and adds the ellipsis, which counts as one more.
// Comparing for equality also catches a text that was cut too short.
bool is_cut(std::string_view text) {
  return text::char_count(text) == text::kReadableChars + 1 && text.ends_with("…");
}

class StoreAgainstHostileCore : public ::testing::Test {
 protected:
  // The order counts: the private network comes before the core that runs in it, and the core must
  // be ready before the Store is built and begins to ask.
  void start(const char* mode) {
    ASSERT_TRUE(test_support::enter_private_network());
    core_ = std::make_unique<test_support::HostileCore>(data_dir_, mode);
    ASSERT_TRUE(core_->ready());
    // Each test has a core and data directory of its own, so a token remembered from an earlier
    // one must not be used here.
    api::forget_local_api_token();
    rt_ =
        std::make_unique<test_support::TestRuntime>(std::make_unique<halvane::ui::PoolExecutor>());
    // The production links are used on purpose, so that real requests meet the hostile replies;
    // just the update service is taken out.
    store_ = std::make_unique<Store>(
        PrefsFile(data_dir_ / "desktop-ui.json"),
        test_support::without_update_service(production_store_links(data_dir_)));
  }
  // Ends the Store while the runtime and the core it works with still exist.
  void TearDown() override { store_.reset(); }

  // Lets seconds pass for the tick while waiting for `done`, for 60 s at most.
  template <class Pred>
  bool run_until(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Time runs on two clocks. The scheduler is moved ahead by one second so that timers fall
      // due, then up to 20 short sleeps of 5 ms give replies from other threads about 100 ms of
      // real time to arrive.
      rt_->scheduler().advance(1000ms);
      for (int i = 0; i < 20; ++i) {
        test_support::process_ui_events();
        std::this_thread::sleep_for(5ms);
      }
    }
    // Reached as soon as the condition holds; a false result means that the deadline passed.
    return true;
  }
  const halvane::ui::state::StoreState& state() const { return store_->state(); }

  test_support::FixtureHome home_;
  test_support::ScopedDataHome data_home_{home_.path()};
  const std::filesystem::path data_dir_ = data_home_.data_dir();
  std::unique_ptr<test_support::HostileCore> core_;
  std::unique_ptr<test_support::TestRuntime> rt_;
  std::unique_ptr<Store> store_;
};

TEST_F(StoreAgainstHostileCore, LongTextsReachTheViewsCut) {
  start("long_texts");
  ASSERT_TRUE(run_until([&] { return state().status && state().public_config; }));

  const auto& status = *state().status;
  // If a value is missing, value() throws and the test fails, so an absent text cannot pass as a
  // cut one.
  EXPECT_TRUE(is_cut(status.tunnel_stop.value().message));
  EXPECT_TRUE(is_cut(status.last_message.value()));
  EXPECT_TRUE(is_cut(state().public_config->announcement.value().text));
  // The home page's callout wraps the cut message in a sentence of its own.
  EXPECT_LT(text::char_count(text::connection_detail(status).value().text),
            text::kReadableChars + 100);

  const auto banners =
      halvane::ui::shell::render_banners(halvane::ui::shell::banner_model(state()), *store_);
  ASSERT_FALSE(banners.empty());
  for (QWidget* banner : banners) {
    for (const QLabel* label : banner->findChildren<QLabel*>()) {
      // QString counts UTF-16 units, of which a character takes one or two, so this limit is at
      // least as strict as one in characters.
      EXPECT_LE(label->text().size(), static_cast<qsizetype>(text::kReadableChars + 1));
    }
    // render_banners hands over widgets without an owner.
    delete banner;
  }
}

TEST_F(StoreAgainstHostileCore, HugeJobListEndsInTheUsersErrorInBoundedMemory) {
  start("list_62mb");
  // The peak is restarted after start(), so memory used while setting up does not count towards
  // the bound.
  if (test_support::kMemoryIsMeasurable) {
    ASSERT_TRUE(test_support::restart_own_peak_resident_bytes());
  }
  ASSERT_TRUE(run_until([&] { return !state().jobs_error.empty(); }));
  // The user gets the general text for a reply that is not understood, not details of the reply.
  EXPECT_EQ(state().jobs_error, api::kMessageUnrecognised);
  EXPECT_TRUE(state().status.has_value()) << "the status goes on being read";
  if (test_support::kMemoryIsMeasurable) {
    EXPECT_LT(test_support::peak_resident_bytes(::getpid()), kMemoryBound);
  }
}

TEST_F(StoreAgainstHostileCore, DrippingStatusEndsAsACoreThatDoesNotAnswer) {
  start("drip");
  // A reply that trickles in must end as a failure within the 60 s of run_until; no part of it may
  // be taken as a status.
  ASSERT_TRUE(run_until([&] { return state().status_failed; }));
  EXPECT_FALSE(state().status.has_value());
}

}  // namespace
