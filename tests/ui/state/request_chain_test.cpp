/*
 * Tests the path of a request: its work runs on an executor, the result is posted to the UI
 * thread, and the apply step receives the owner together with that result. Most tests use the
 * default TestRuntime, whose executor holds jobs until `run_all` or `run_job`, and then call
 * `process_ui_events`, so both hops are separate steps under the test's control. Tests that need
 * real threads pass a PoolExecutor instead. What varies is which part fails or goes away between
 * the hops: the owner, the window, the UI runtime or the work itself.
 */
#include "ui/state/request_chain.hpp"

#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <expected>
#include <latch>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "api/error.hpp"
#include "support/data_home.hpp"
#include "support/fixture_home.hpp"
#include "support/ui_runtime.hpp"

namespace {

using halvane::ui::PoolExecutor;
using halvane::ui::state::spawn_once;
using halvane::ui::state::spawn_request;
using halvane::ui::state::spawn_window_request;
using test_support::process_ui_events;
using test_support::TestRuntime;

using Result = std::expected<int, api::ApiError>;

// The QObject that requests are bound to. `applied` keeps the results in the order they were
// applied; `in_flight` is the flag that `spawn_once` raises and its apply step clears.
struct Owner : QObject {
  std::vector<Result> applied;
  bool in_flight = false;
};

// Pumps UI events between checks, because an apply step runs only when this thread processes its
// events; a plain sleep would never see one. After 20 seconds it returns false, so a lost result
// fails the test instead of hanging it.
template <class Pred>
bool wait_for(Pred done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    process_ui_events();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(RequestChain, WorkRunsInTheBackgroundAndApplyOnTheUiThread) {
  TestRuntime rt(std::make_unique<PoolExecutor>());
  Owner owner;
  const QThread* ui_thread = QThread::currentThread();
  // Atomic because a pool thread writes it while this thread goes on; `apply_thread` can be a
  // plain pointer, as it is written and read on the UI thread.
  std::atomic<const QThread*> work_thread = nullptr;
  const QThread* apply_thread = nullptr;

  spawn_request(
      &owner,
      [&work_thread]() -> Result {
        work_thread = QThread::currentThread();
        return 7;
      },
      [&](Owner& o, Result r) {
        apply_thread = QThread::currentThread();
        o.applied.push_back(std::move(r));
      });
  // Holds however fast the pool is: applying needs this thread to process events, and it has not
  // done so yet.
  EXPECT_TRUE(owner.applied.empty()) << "the starter returns before anything is applied";

  ASSERT_TRUE(wait_for([&] { return !owner.applied.empty(); }));
  EXPECT_NE(work_thread.load(), ui_thread);
  EXPECT_EQ(apply_thread, ui_thread);
  EXPECT_EQ(owner.applied, std::vector<Result>{7});
}

TEST(RequestChain, FailureReachesTheApplyStepAsAValue) {
  TestRuntime rt;
  Owner owner;
  const auto error = api::ApiError::make(api::kCodeIo, api::kMessageIo);
  spawn_request(
      &owner, [error]() -> Result { return std::unexpected(error); },
      [](Owner& o, Result r) { o.applied.push_back(std::move(r)); });
  rt.executor().run_all();
  process_ui_events();
  ASSERT_EQ(owner.applied.size(), 1u);
  EXPECT_EQ(owner.applied[0], std::unexpected(error));
}

// The work runs on the test's thread, so the owner goes while it runs and its result is surely
// posted before the UI events are processed; the same request with the owner kept does apply.
TEST(RequestChain, OwnerDeletedMidRequestGetsNoApply) {
  for (const bool delete_owner : {false, true}) {
    TestRuntime rt;
    auto* owner = new Owner;
    bool work_done = false;
    bool applied = false;
    spawn_request(
        owner,
        [&]() -> Result {
          if (delete_owner) delete owner;
          work_done = true;
          return 1;
        },
        [&](Owner&, Result) { applied = true; });
    rt.executor().run_all();
    process_ui_events();
    // Shows that the work ran to its end in both rounds, so a missing apply comes from the dead
    // owner and not from a skipped job.
    EXPECT_TRUE(work_done);
    EXPECT_EQ(applied, !delete_owner) << "owner deleted: " << delete_owner;
    if (!delete_owner) delete owner;
  }
}

TEST(RequestChain, UnguardedRequestsApplyInTheOrderTheyFinish) {
  TestRuntime rt;
  Owner owner;
  for (int value : {1, 2}) {
    spawn_request(
        &owner, [value]() -> Result { return value; },
        [](Owner& o, Result r) { o.applied.push_back(std::move(r)); });
  }
  ASSERT_EQ(rt.executor().pending(), 2u) << "no de-duplication";

  // The later job runs first and its result is delivered before the earlier job starts, so 2 is
  // applied before 1.
  rt.executor().run_job(1);
  process_ui_events();
  rt.executor().run_job(0);
  process_ui_events();
  EXPECT_EQ(owner.applied, (std::vector<Result>{2, 1}));
}

TEST(RequestChain, SpawnOnceWhileInFlightChangesNothing) {
  TestRuntime rt;
  Owner owner;
  int calls = 0;
  auto start = [&] {
    spawn_once(
        owner.in_flight, &owner,
        [&calls]() -> Result {
          ++calls;
          return calls;
        },
        [](Owner& o, Result r) {
          // Clears the flag that `spawn_once` raised, which lets the last `start` below queue a
          // new job.
          o.in_flight = false;
          o.applied.push_back(std::move(r));
        });
  };

  start();
  EXPECT_TRUE(owner.in_flight);
  start();
  // The second `start` found the flag up and queued nothing, so one job is pending and `calls`
  // ends at 1.
  EXPECT_EQ(rt.executor().pending(), 1u);

  rt.executor().run_all();
  process_ui_events();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(owner.applied, std::vector<Result>{1});
  EXPECT_FALSE(owner.in_flight);

  start();
  EXPECT_EQ(rt.executor().pending(), 1u) << "a cleared flag lets the next request start";
}

enum class WindowFate { StaysOpen, Closed, Destroyed, OwnerDestroyed };

void PrintTo(WindowFate fate, std::ostream* os) {
  // Indexed by the enumerator's value, so the names must keep the order and number of WindowFate.
  // GoogleTest finds `PrintTo` by argument-dependent lookup and prints the name instead of raw
  // bytes.
  static constexpr const char* kNames[] = {"StaysOpen", "Closed", "Destroyed", "OwnerDestroyed"};
  *os << kNames[static_cast<int>(fate)];
}

class WindowBoundRequest : public ::testing::TestWithParam<WindowFate> {};

TEST_P(WindowBoundRequest, AppliesOnlyWhileOwnerAndWindowAreThere) {
  TestRuntime rt;
  auto* window = new QWidget;
  window->show();
  auto* owner = new Owner;
  QWidget* applied_window = nullptr;
  int applies = 0;

  spawn_window_request(
      window, owner, []() -> Result { return 5; },
      [&](Owner&, Result, QWidget& w) {
        ++applies;
        applied_window = &w;
      });
  // The job is still queued here, so the window or the owner goes before the work has even run.
  // The work runs in every case; only the apply step is held back.
  switch (GetParam()) {
    case WindowFate::StaysOpen:
      break;
    case WindowFate::Closed:
      // `close` hides the widget but does not delete it unless WA_DeleteOnClose is set, so this
      // case has a window that still exists and is no longer open.
      window->close();
      break;
    case WindowFate::Destroyed:
      // Sets the pointer to null as it deletes, so the unconditional deletes at the end meet a
      // null pointer, which `delete` ignores.
      delete std::exchange(window, nullptr);
      break;
    case WindowFate::OwnerDestroyed:
      delete std::exchange(owner, nullptr);
      break;
  }
  rt.executor().run_all();
  process_ui_events();

  if (GetParam() == WindowFate::StaysOpen) {
    EXPECT_EQ(applies, 1);
    EXPECT_EQ(applied_window, window);
  } else {
    EXPECT_EQ(applies, 0);
  }
  delete owner;
  delete window;
}

INSTANTIATE_TEST_SUITE_P(Fates, WindowBoundRequest,
                         ::testing::Values(WindowFate::StaysOpen, WindowFate::Closed,
                                           WindowFate::Destroyed, WindowFate::OwnerDestroyed));

TEST(RequestChain, ResultsArrivingAfterTheRuntimeShutDownAreDropped) {
  TestRuntime rt;
  Owner owner;
  bool applied = false;
  spawn_request(
      &owner, []() -> Result { return 1; }, [&](Owner&, Result) { applied = true; });
  // The job is still queued, so its work runs after the shutdown and its result finds no UI side
  // to take it.
  rt.runtime().ui()->shutdown();
  rt.executor().run_all();
  process_ui_events();
  EXPECT_FALSE(applied);
}

TEST(RequestChain, QuittingDoesNotWaitForABlockedRequest) {
  TestRuntime rt(std::make_unique<PoolExecutor>());
  auto& app = test_support::qt_app();
  Owner owner;
  std::latch started(1);
  bool applied = false;
  spawn_request(
      &owner,
      [&started]() -> Result {
        started.count_down();
        std::this_thread::sleep_for(std::chrono::seconds(120));
        return 0;
      },
      [&](Owner&, Result) { applied = true; });
  // Waits until the work is really running on a pool thread; otherwise the quit could come before
  // the job had started and would prove nothing about a blocked one.
  started.wait();

  const auto begin = std::chrono::steady_clock::now();
  // A zero timer fires only once the event loop runs, so the quit reaches the loop that `exec`
  // starts. Called directly before `exec`, it would have no effect.
  QTimer::singleShot(0, &app, [] { QCoreApplication::quit(); });
  app.exec();
  const auto waited = std::chrono::steady_clock::now() - begin;

  // "At once" against a two-minute request; the bound only separates the two.
  EXPECT_LT(waited, std::chrono::seconds(10));
  EXPECT_FALSE(applied);
}

// Memory running out on a huge reply, or any other exception, must not end the process from a
// background thread: a request that can fail gets it as its error; any other is dropped.
TEST(RequestChain, AnExceptionInTheWorkBecomesTheRequestsError) {
  test_support::FixtureHome home;
  test_support::ScopedDataHome data_home(home.path());
  TestRuntime rt;
  Owner owner;
  bool other_applied = false;

  spawn_request(
      &owner, []() -> Result { throw std::bad_alloc(); },
      [](Owner& o, Result r) { o.applied.push_back(std::move(r)); });
  // A plain `int` has no place for an error, so the exception can only drop the result, whereas
  // the `Result` above can carry one.
  spawn_request(
      &owner, []() -> int { throw std::runtime_error("no result"); },
      [&](Owner&, int) { other_applied = true; });

  rt.executor().run_all();
  process_ui_events();
  ASSERT_EQ(owner.applied.size(), 1u);
  // The bad_alloc arrives as the same error value that an ordinary I/O failure has.
  EXPECT_EQ(owner.applied[0], std::unexpected(api::ApiError::make(api::kCodeIo, api::kMessageIo)));
  EXPECT_FALSE(other_applied);
}

}  // namespace
