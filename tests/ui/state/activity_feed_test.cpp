/*
 * Checks how pages of tool calls turn into the Store's event list, and how the thread that fetches
 * those pages paces itself and ends. The first tests apply messages to a bare StoreState, with no
 * thread or clock involved. The PollThread tests run the live poller against a fake core:
 * wait_for_polls() tells that a request has arrived, push_poll() supplies a reply, and the
 * recorded requests and pauses are compared afterwards. A page's rev and epoch form the cursor
 * that the next request carries.
 */
#include "ui/state/activity_feed.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "support/live_store.hpp"
#include "ui/state/activity_poller.hpp"
#include "ui/state/store.hpp"

namespace {

using halvane::ui::state::ActivityMessage;
using halvane::ui::state::apply_activity_message;
using halvane::ui::state::kMaxEvents;
using halvane::ui::state::PollFailed;
using halvane::ui::state::StoreState;
using test_support::FakeCoreLink;
using test_support::PollRequest;
using namespace std::chrono_literals;
using Ids = std::vector<std::uint64_t>;

api::CallEvent call(std::uint64_t id, std::string state = "ok", std::string tool = "read_file") {
  api::CallEvent e;
  e.id = id;
  e.rev = id;
  e.tool = std::move(tool);
  e.state = std::move(state);
  return e;
}

api::CallEvent automatic_running(std::uint64_t id) {
  auto e = call(id, "running", "goal_plan_sync");
  e.args = R"({"automatic":true})";
  return e;
}

// Every number but the epoch is 0; tests that look at the poll cursor set rev themselves.
api::CallPage page(std::uint64_t epoch, std::vector<api::CallEvent> events, bool reset = false) {
  return api::CallPage{epoch, 0, reset, 0, std::move(events)};
}

Ids ids(const StoreState& s) {
  Ids out;
  for (const auto& e : s.events) out.push_back(e.id);
  return out;
}

// One step of a scripted feed and what the Store holds after it.
struct Step {
  ActivityMessage message;
  Ids ids;
  std::uint64_t running;
  // What apply_activity_message() returns: whether the views have something new to render.
  bool notify;
};

struct FeedCase {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.name; }

class Feed : public ::testing::TestWithParam<FeedCase> {};

TEST_P(Feed, HoldsTheNewestEventsOfOneEpoch) {
  StoreState state;
  int step = 0;
  for (const auto& s : GetParam().steps) {
    const bool notify = apply_activity_message(state, s.message);
    EXPECT_EQ(ids(state), s.ids) << "step " << step;
    EXPECT_EQ(state.running_calls, s.running) << "step " << step;
    EXPECT_EQ(notify, s.notify) << "step " << step;
    ++step;
  }
}

// The steps of one case share a state, so each starts from what the step before left. An empty
// page of a new epoch still clears the list, and a reset does so within the same epoch. The first
// failure notifies and a repeated one does not. The empty page before the two equal ids opens the
// epoch, so that they are merged into a list and do not replace one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Feed,
    ::testing::Values(
        FeedCase{"FirstPageReplacesAndSortsNewestFirst",
                 {{page(1, {call(2), call(9, "running"), call(5)}), {9, 5, 2}, 1, true}}},
        FeedCase{"SameEpochUpdatesInPlaceAndAppends",
                 {{page(1, {call(1), call(2, "running")}), {2, 1}, 1, true},
                  {page(1, {call(2, "ok"), call(3)}), {3, 2, 1}, 0, true}}},
        FeedCase{"NewEpochOrResetStartsAfresh",
                 {{page(1, {call(1), call(2)}), {2, 1}, 0, true},
                  {page(2, {}), {}, 0, true},
                  {page(2, {call(7)}), {7}, 0, true},
                  {page(2, {call(8)}, true), {8}, 0, true}}},
        FeedCase{"SecondOfTwoEqualIdsInOnePageWins",
                 {{page(1, {}), {}, 0, true},
                  {page(1, {call(4, "running"), call(4, "error")}), {4}, 0, true}}},
        FeedCase{"AutomaticCallsAreHeldButNotCounted",
                 {{page(1, {automatic_running(1), call(2, "running")}), {2, 1}, 1, true}}},
        FeedCase{"QuietPageRendersOnlyWhenTheCountMoves",
                 {{page(1, {call(1, "running")}), {1}, 1, true},
                  {page(1, {}), {1}, 1, false},
                  {PollFailed{}, {1}, 1, true},
                  {PollFailed{}, {1}, 1, false},
                  {page(1, {}), {1}, 1, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// With a cap of N, ids 1 to N fill the list and 1000 pushes out id 1, which leaves 2 at the back.
// A page of ids 1 to 2N in a new epoch keeps N + 1 to 2N.
TEST(FeedPage, KeepsTheThreeHundredHighestIds) {
  StoreState state;
  std::vector<api::CallEvent> first;
  for (std::uint64_t id = 1; id <= kMaxEvents; ++id) first.push_back(call(id));
  apply_activity_message(state, page(1, first));
  apply_activity_message(state, page(1, {call(1000)}));
  ASSERT_EQ(state.events.size(), kMaxEvents);
  EXPECT_EQ(state.events.front().id, 1000u);
  EXPECT_EQ(state.events.back().id, 2u) << "the lowest id went";

  // A replacing page larger than the cap is cut the same way.
  std::vector<api::CallEvent> big;
  for (std::uint64_t id = 1; id <= 2 * kMaxEvents; ++id) big.push_back(call(id));
  apply_activity_message(state, page(2, big));
  EXPECT_EQ(state.events.size(), kMaxEvents);
  EXPECT_EQ(state.events.back().id, kMaxEvents + 1);
}

// A page that starts an epoch is sorted but not stripped of repeated ids, and the sort must be
// stable: 5 comes first, then the three calls with id 3 in the order a, c, d.
TEST(FeedPage, EqualIdsKeepTheirPageOrder) {
  StoreState state;
  apply_activity_message(state, page(1, {call(3, "ok", "a"), call(5, "ok", "b"), call(3, "ok", "c"),
                                         call(3, "ok", "d")}));
  std::vector<std::string> tools;
  for (const auto& e : state.events) tools.push_back(e.tool);
  EXPECT_EQ(tools, (std::vector<std::string>{"b", "a", "c", "d"}));
}

// Compared as signed numbers, UINT64_MAX would be -1 and 1 << 63 the smallest value, so both would
// sink below id 1.
TEST(FeedPage, IdsCompareAsUnsigned) {
  StoreState state;
  apply_activity_message(state, page(1, {call(1), call(UINT64_MAX), call(1ull << 63)}));
  EXPECT_EQ(ids(state), (Ids{UINT64_MAX, 1ull << 63, 1}));
}

// The pause stops a busy loop against a core that does not hold the request. An empty page after 5
// ms costs a second; one after 25 s has already waited.
TEST(PollPacing, OnlyAnEmptyReplyThatCameAtOnceWaits) {
  using halvane::ui::state::pause_after_page;
  EXPECT_EQ(pause_after_page(page(1, {}), 5ms), 1000ms);
  EXPECT_EQ(pause_after_page(page(1, {}), 25s), 0ms) << "the core held the poll";
  EXPECT_EQ(pause_after_page(page(1, {call(1)}), 5ms), 0ms) << "news: ask again at once";
}

class PollThread : public test_support::LiveStoreTest {
 protected:
  // Handles UI events between checks, because the poller's results reach the Store through the
  // event loop. After 20 seconds it gives up and returns false, so a lost result fails the test
  // and does not hang it.
  template <class Pred>
  bool wait_for(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      test_support::process_ui_events();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
};

// A request is compared as rev, epoch and seconds to wait. The first asks from 0 with no epoch and
// no wait. The page with rev 12 and epoch 4 gives {12, 4, 25}, the failure repeats that request
// after a pause of 2500 ms, and rev 13 moves the cursor on.
TEST_F(PollThread, AsksAtOnceFirstThenLongPollsFromTheLastPage) {
  start();
  ASSERT_TRUE(core_->wait_for_polls(1));
  auto first = page(4, {call(1), call(2, "running")});
  first.rev = 12;
  core_->push_poll(first);
  ASSERT_TRUE(core_->wait_for_polls(2));
  core_->push_poll(FakeCoreLink::failure());
  ASSERT_TRUE(core_->wait_for_polls(3));
  auto next = page(4, {call(3)});
  next.rev = 13;
  core_->push_poll(next);
  ASSERT_TRUE(core_->wait_for_polls(4));

  EXPECT_EQ(core_->poll_requests(),
            (std::vector<PollRequest>{{0, std::nullopt, 0}, {12, 4, 25}, {12, 4, 25}, {13, 4, 25}}))
      << "a failure keeps the cursor";
  EXPECT_EQ(sleeper_->pauses(), std::vector<std::chrono::milliseconds>{2500ms});

  ASSERT_TRUE(wait_for([&] { return state().events.size() == 3; }));
  EXPECT_EQ(ids(state()), (Ids{3, 2, 1}));
  EXPECT_EQ(state().running_calls, 1u);
  EXPECT_TRUE(state().activity_loaded);
  EXPECT_FALSE(state().activity_error);
}

// Until a page has arrived there is no cursor to wait on, so each retry asks the core for an
// immediate answer again.
TEST_F(PollThread, FailuresBeforeTheFirstPageKeepAskingWithoutWaiting) {
  start();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(core_->wait_for_polls(i + 1));
    core_->push_poll(FakeCoreLink::failure());
  }
  ASSERT_TRUE(core_->wait_for_polls(4));
  for (const auto& r : core_->poll_requests()) EXPECT_EQ(r, (PollRequest{0, std::nullopt, 0}));
  ASSERT_TRUE(wait_for([&] { return state().activity_error; }));
  EXPECT_TRUE(state().toasts.empty()) << "a failing feed is never toasted";
}

TEST_F(PollThread, ACoreThatAnswersAtOnceDoesNotMakeItSpin) {
  start();
  for (int i = 0; i < 3; ++i) core_->push_poll(page(1, {}));
  ASSERT_TRUE(core_->wait_for_polls(4));
  EXPECT_EQ(sleeper_->pauses(), (std::vector<std::chrono::milliseconds>{1000ms, 1000ms, 1000ms}));
}

// The Store goes while a poll is outstanding, so the thread can notice only once the reply
// arrives. A use count of 1 means that the test's own pointer is the last one and the thread has
// released the core.
TEST_F(PollThread, EndsAfterTheStoreIsGone) {
  start();
  ASSERT_TRUE(core_->wait_for_polls(1));
  store_.reset();
  settle();
  core_->push_poll(page(1, {call(1)}));
  ASSERT_TRUE(wait_for([&] { return core_.use_count() == 1; })) << "the thread let go of the core";
  EXPECT_EQ(core_->poll_requests().size(), 1u) << "no poll after the Store went";
}

TEST_F(PollThread, AStoreThatGoesDuringThePauseIsAskedNothingMore) {
  struct HeldPause {
    std::atomic<bool> entered{false};
    std::atomic<bool> released{false};
  };
  auto held = std::make_shared<HeldPause>();
  start_with({core_, host_,
              [held](std::chrono::milliseconds) {
                held->entered = true;
                // Blocks while the flag is false and returns at once if it is already true, so a
                // release that comes early is not lost.
                held->released.wait(false);
              },
              updater_});
  ASSERT_TRUE(core_->wait_for_polls(1));
  core_->push_poll(FakeCoreLink::failure());
  ASSERT_TRUE(wait_for([&] { return held->entered.load(); }));
  store_.reset();
  settle();
  held->released = true;
  held->released.notify_all();
  // Either outcome ends the wait, so a thread that wrongly polls again fails the check below at
  // once and not after the timeout.
  ASSERT_TRUE(
      wait_for([&] { return core_.use_count() == 1 || core_->poll_requests().size() > 1; }));
  EXPECT_EQ(core_->poll_requests().size(), 1u) << "no poll after the pause";
}

}  // namespace
