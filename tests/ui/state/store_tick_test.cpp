/*
 * Steps a live Store through its one-second ticks and checks which core requests each step causes
 * and how the replies change its state. Requests started by a tick or a refresh call wait on the
 * executor until the test settles; the fake core then notes the calls by name and answers with the
 * reply set on it. Taking the calls empties that record, so a comparison sees just what happened
 * since the last take. A reply has to be set before the step that runs its request.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>
#include <map>
#include <set>

#include "support/live_store.hpp"

namespace {

using halvane::ui::state::Store;
using halvane::ui::state::ToastKind;
using test_support::FakeCoreLink;
using test_support::settled_status;
using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

class StoreTick : public test_support::LiveStoreTest {
 protected:
  // Runs tick n (the first call runs tick 0) and returns the calls it caused.
  Calls tick() {
    // Tick 0 is due as soon as the Store starts, so the first pass takes 0 ms; later ticks follow
    // 1000 ms apart. This keeps the n-th call in step with tick n, on which the modulo rules in
    // the tests rely.
    pass(ticks_run_++ == 0 ? 0ms : 1000ms);
    return core_->take_calls();
  }
  // Counts calls of tick(), not ticks of the Store: time advanced directly on the scheduler is not
  // included.
  std::uint64_t ticks_run_ = 0;
};

bool has(const Calls& calls, const std::string& name) {
  return std::ranges::find(calls, name) != calls.end();
}

api::Project project(std::string id) {
  return api::Project{id, "name-" + id, "/p/" + id, true, true, 0};
}

TEST_F(StoreTick, ScheduleOverHalfAnHour) {
  core_->set_status(settled_status());
  start();
  std::map<std::uint64_t, Calls> seen;
  // Runs one tick past 1802, where the last configuration read is due.
  for (std::uint64_t n = 0; n <= 1803; ++n) {
    // The public configuration is out of reach until tick 62.
    if (n == 62) core_->set_public_config(api::PublicConfig{});
    seen[n] = tick();
  }

  // Failed reads come 30 ticks apart: 2, 32, 62. The read at 62 succeeds, so the next one is at
  // 1802 and not at 92. All four numbers leave remainder 2 when divided by 3, so they never share
  // a tick with the status or the jobs.
  const std::set<std::uint64_t> config = {2, 32, 62, 1802};
  for (const auto& [n, calls] : seen) {
    Calls expected;
    // The vectors are compared in order, so the pushes follow the order of the calls: tick 60
    // expects "status", then "account".
    if (n % 3 == 0) expected.push_back("status");
    if (n % 3 == 1) expected.push_back("jobs");
    // Tick 0's comes from the first status; the tick's own from 60 on.
    if (n % 60 == 0) expected.push_back("account");
    if (config.contains(n)) expected.push_back("config");
    EXPECT_EQ(calls, expected) << "tick " << n;
  }
  EXPECT_EQ(state().tick_count, 1804u);
}

TEST_F(StoreTick, FirstTickWithoutAStatusOnlyAsksForIt) {
  core_->set_status(FakeCoreLink::failure());
  start();
  QSignalSpy changed(store_.get(), &Store::changed);
  EXPECT_EQ(tick(), Calls{"status"});
  // Tick 1 is otherwise a jobs tick and tick 2 a configuration tick; both stay silent here. Tick 3
  // asks for the status again, so a failure does not change the pace of three ticks.
  EXPECT_EQ(tick(), Calls{});
  EXPECT_EQ(tick(), Calls{}) << "no configuration read before a status is held";
  EXPECT_EQ(tick(), Calls{"status"});
  EXPECT_GE(changed.count(), 1) << "tick 0 re-renders";
}

TEST_F(StoreTick, UnregisteredComputerAsksForNoJobs) {
  auto status = settled_status();
  status.device_registered = false;
  core_->set_status(status);
  start();
  // Ten ticks include 1, 4 and 7, where a registered computer would ask for its jobs.
  for (int n = 0; n < 10; ++n) EXPECT_FALSE(has(tick(), "jobs")) << "tick " << n;
}

TEST_F(StoreTick, BindingInProgressReadsTheStatusEverySecondWithoutOverlap) {
  auto status = settled_status();
  status.bind.state = "checking";
  core_->set_status(status);
  start();
  for (int n = 0; n < 5; ++n) EXPECT_TRUE(has(tick(), "status")) << "tick " << n;

  // A read that does not come back holds off the next ones.
  rt_.scheduler().advance(1000ms);
  // Advancing the scheduler directly fires ticks without running their requests. The first of the
  // three starts a read that stays in flight, the other two find it there, and settling then
  // yields one call instead of three.
  rt_.scheduler().advance(1000ms);
  rt_.scheduler().advance(1000ms);
  settle();
  EXPECT_EQ(std::ranges::count(core_->take_calls(), "status"), 1);

  status.bind.state = "retrying";
  core_->set_status(status);
  EXPECT_TRUE(has(tick(), "status"));
  status.bind.state = "failed";
  core_->set_status(status);
  // The Store still holds "retrying", so this tick reads at the fast pace once more and thereby
  // learns of "failed". The count has to start after it.
  tick();
  int reads = 0;
  // Any six ticks in a row hold two multiples of three, so the expected 2 does not depend on which
  // tick the loop starts at.
  for (int n = 0; n < 6; ++n) reads += static_cast<int>(std::ranges::count(tick(), "status"));
  EXPECT_EQ(reads, 2) << "back to every third tick";
}

TEST_F(StoreTick, AnEndedSessionAddsExactlyOneStatusRead) {
  core_->set_status(settled_status());
  start();
  EXPECT_TRUE(has(tick(), "status"));
  // The flag is global to api, not part of the Store. Tick 1 is normally a jobs tick, so a status
  // read there can only come from the flag; the tick also clears it, which is why tick 2 reads
  // nothing.
  api::status_refresh_wanted = true;
  EXPECT_TRUE(has(tick(), "status")) << "tick 1 reads the status because of the flag";
  EXPECT_FALSE(has(tick(), "status"));
  EXPECT_FALSE(api::status_refresh_wanted);
}

TEST_F(StoreTick, EmptyProjectListIsAskedForAgainTwentyTimesAtMost) {
  core_->set_status(settled_status());
  start();
  tick();
  store_->refresh_projects();
  settle();
  ASSERT_TRUE(state().projects);
  // Drops the calls made so far, including the read asked for by hand: the twenty retries come on
  // top of that one.
  core_->take_calls();

  int asked = 0;
  // 99 ticks pass, yet the reads stop at 20, so it is the cap that ends them and not the end of
  // the loop.
  for (int n = 1; n < 100; ++n) asked += static_cast<int>(std::ranges::count(tick(), "projects"));
  EXPECT_EQ(asked, 20);
  EXPECT_EQ(state().project_retries, 20);
  EXPECT_EQ(state().projects_revision, 1u) << "the same empty list is not stored again";

  // A change of the core's state texts starts the retries afresh, with a read at once.
  auto moved = settled_status();
  moved.runtime = "preparing";
  core_->set_status(moved);
  store_->refresh_status();
  settle();
  // The order shows the cause: the changed runtime text arrives with the status reply, and
  // applying that reply starts the project read. This read is not counted as a retry, so the
  // counter stays at 0.
  EXPECT_EQ(core_->take_calls(), (Calls{"status", "projects"}));
  EXPECT_EQ(state().project_retries, 0);
}

TEST_F(StoreTick, ProjectListStoredOnlyWhenItChanged) {
  core_->set_status(settled_status());
  start();
  QSignalSpy changed(store_.get(), &Store::changed);
  core_->set_projects(api::ProjectList{1, {project("a")}, false});
  store_->refresh_projects();
  settle();
  EXPECT_EQ(state().projects_revision, 1u);
  // The counter is put straight to its cap, which leaves no retries to run.
  EXPECT_EQ(state().project_retries, 20) << "a non-empty list ends the retries";
  const int after_first = changed.count();

  store_->refresh_projects();
  settle();
  EXPECT_EQ(state().projects_revision, 1u);
  // An equal list emits no signal either, so a refresh without news does not redraw anything.
  EXPECT_EQ(changed.count(), after_first);

  auto renamed = project("a");
  // Only active_jobs differs, with the same id, name and path; that is enough to count as a
  // changed list.
  renamed.active_jobs = 2;
  core_->set_projects(api::ProjectList{1, {renamed}, false});
  store_->refresh_projects();
  settle();
  EXPECT_EQ(state().projects_revision, 2u);

  core_->set_projects(FakeCoreLink::failure());
  store_->refresh_projects();
  settle();
  EXPECT_EQ(state().projects_revision, 2u);
  // The failed read must still end the in-flight state, although it leaves the list and its
  // revision as they were.
  EXPECT_FALSE(state().projects_in_flight);
}

TEST_F(StoreTick, JobFailureKeepsAKnownListAndEmptiesAnUnknownOne) {
  core_->set_status(settled_status());
  start();
  core_->set_jobs(FakeCoreLink::failure("任务列表读取失败"));
  store_->refresh_jobs();
  settle();
  // The list was unset before; the failure makes it present but empty, with the reason held beside
  // it in jobs_error.
  ASSERT_TRUE(state().jobs);
  EXPECT_TRUE(state().jobs->empty());
  EXPECT_EQ(state().jobs_error, "任务列表读取失败");

  api::ActivityJob job;
  job.job_id = "j1";
  job.status = "running";
  core_->set_jobs(api::Jobs{{job}});
  store_->refresh_jobs();
  settle();
  EXPECT_EQ(state().jobs->size(), 1u);
  EXPECT_EQ(state().jobs_error, "");

  core_->set_jobs(FakeCoreLink::failure("再次失败"));
  store_->refresh_jobs();
  settle();
  // The job from the good read survives, and only the error text is replaced.
  EXPECT_EQ(state().jobs->size(), 1u);
  EXPECT_EQ(state().jobs_error, "再次失败");
}

TEST_F(StoreTick, StaleAccountRepliesAreDropped) {
  core_->set_status(settled_status());
  start();
  tick();
  ASSERT_TRUE(state().account) << "the first status reads the account";
  api::Account first;
  first.email = "first@example.com";
  core_->set_account(first);

  // Started, then overtaken by a newer request before it returns.
  store_->refresh_account();
  // Exactly one waiting request means that index 0 below is the account read and nothing else.
  ASSERT_EQ(rt_.executor().pending(), 1u);
  api::Account second;
  second.email = "second@example.com";
  core_->set_account(second);
  rt_.executor().run_job(0);  // the first request's reply is now on its way
  // run_job does only the background half; the reply is applied when UI events are processed. The
  // newer request therefore starts before the older reply lands.
  store_->refresh_account();
  settle();
  EXPECT_EQ(state().account->email, "second@example.com");
  EXPECT_FALSE(state().account_loading);

  // A reply that comes back after signing out is dropped.
  store_->refresh_account();
  ASSERT_EQ(rt_.executor().pending(), 1u);
  auto signed_out = settled_status();
  signed_out.logged_in = false;
  // Signing out clears the account and the loading mark while the read is still waiting. Settling
  // then delivers its reply, which must not bring the account back.
  store_->apply_status(signed_out);
  settle();
  EXPECT_FALSE(state().account);
  EXPECT_FALSE(state().account_loading);

  // A failure keeps the account held and shows the message.
  store_->apply_status(settled_status());
  settle();
  core_->set_account(FakeCoreLink::failure("账户读取失败"));
  store_->refresh_account();
  settle();
  EXPECT_EQ(state().account_error, "账户读取失败");
}

TEST_F(StoreTick, RendersEverySecondWhileSomethingMoves) {
  // The start-up update check at 3 s changes nothing when it fails.
  updater_->set_feed(std::unexpected(std::string("无法连接更新服务，请检查网络后重试。")));
  start();
  tick();
  QSignalSpy changed(store_.get(), &Store::changed);
  const auto renders = [&] {
    // Forgets signals caused by applying a call page, so that only those of the coming tick count.
    changed.clear();
    tick();
    return changed.count() > 0;
  };
  EXPECT_FALSE(renders()) << "tick 1, nothing moves";

  api::CallEvent call;
  call.id = 1;
  call.state = "ok";
  // With W as the wall time here, the stamp is W - 58 s. Advancing the clock by 1 s makes the call
  // 59 s old, and by another second 60 s. The clock is moved by hand because tick() moves only the
  // scheduler.
  call.ts_ms = rt_.clock().wall_ms() + 1000 - 59'000;  // 59 s old at the next tick
  store_->apply_call_page(api::CallPage{1, 1, true, 0, {call}});
  rt_.clock().advance(1000ms);
  EXPECT_TRUE(renders()) << "the newest call is 59 s old";
  rt_.clock().advance(1000ms);
  // This is tick 3, at 3 s, when the update check runs too; a check that found something would
  // emit a signal and spoil the result.
  EXPECT_FALSE(renders()) << "60 s old";

  // A time stamp at the far end of the range cannot overflow the age.
  call.ts_ms = std::numeric_limits<std::int64_t>::min();
  store_->apply_call_page(api::CallPage{2, 1, true, 0, {call}});
  EXPECT_FALSE(renders());
  call.ts_ms = std::numeric_limits<std::int64_t>::max();
  store_->apply_call_page(api::CallPage{3, 1, true, 0, {call}});
  EXPECT_TRUE(renders()) << "a call stamped in the future counts as fresh";
}

TEST_F(StoreTick, TickEndsWithTheStore) {
  start();
  tick();
  store_.reset();
  // Long enough for ten ticks and the update check, so a callback still tied to the destroyed
  // Store would run here.
  rt_.scheduler().advance(10s);
  settle();
  // A tick that kept renewing itself would leave its next run waiting.
  EXPECT_EQ(rt_.scheduler().pending(), 0u);
}

TEST_F(StoreTick, ClearingTheCallsEmptiesTheListOrToastsTheFailure) {
  start();
  api::CallEvent call;
  call.id = 4;
  call.state = "running";
  call.tool = "run_shell";
  store_->apply_call_page(api::CallPage{1, 4, true, 1, {call}});
  ASSERT_EQ(state().running_calls, 1u);

  core_->set_clear(FakeCoreLink::failure("清空失败"));
  store_->clear_calls();
  settle();
  EXPECT_EQ(state().events.size(), 1u);
  // Stops the test before back() is called on an empty list, which is undefined.
  ASSERT_FALSE(state().toasts.empty());
  EXPECT_EQ(state().toasts.back().text, "清空失败");
  EXPECT_EQ(state().toasts.back().kind, ToastKind::Error);

  core_->set_clear(api::Json::object());
  store_->clear_calls();
  settle();
  EXPECT_TRUE(state().events.empty());
  EXPECT_EQ(state().running_calls, 0u);
  EXPECT_EQ(state().toasts.back().text, "已清空");
  EXPECT_EQ(state().toasts.back().kind, ToastKind::Info);
}

TEST_F(StoreTick, BindingFailureToastsAndReadsTheStatusEitherWay) {
  start();
  core_->set_bind(FakeCoreLink::failure("绑定失败"));
  store_->bind_device();
  settle();
  // No tick was run after the start, so the list holds only what bind_device caused, with the
  // status read after the failed binding.
  EXPECT_EQ(core_->take_calls(), (Calls{"bind", "status"}));
  ASSERT_FALSE(state().toasts.empty());
  EXPECT_EQ(state().toasts.back().text, "绑定失败");
}

TEST_F(StoreTick, DismissingTheAddressNoticeAcknowledgesIt) {
  start();
  core_->set_ack(FakeCoreLink::failure());
  store_->dismiss_address_notice();
  // Checked before settling: the notice goes at once and does not wait for the core's answer.
  EXPECT_TRUE(state().address_notice_dismissed);
  settle();
  EXPECT_EQ(core_->take_calls(), (Calls{"ack address_changed", "status"}))
      << "the status is read again even when the acknowledgement failed";
}

}  // namespace
