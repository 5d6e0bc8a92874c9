/*
 * Tests what the Store does with each status it is given, good or failed. Statuses are fed in by
 * hand through `apply_status`, and `settle` then lets the background work and UI events they cause
 * finish before the state, the signals and the calls recorded by the fakes are checked. Taking the
 * core's calls empties their record, so tests do it before a step to see only what that step
 * causes. The groups cover failure and recovery, messages to the host, the account data and
 * onboarding hold that depend on the sign-in, and notices.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <mutex>

#include "macos/ipc/command_server.hpp"
#include "support/live_store.hpp"

namespace {

using halvane::ui::state::OnboardingHold;
using halvane::ui::state::SocketHostLink;
using halvane::ui::state::Store;
using halvane::ui::state::StoreLinks;
using halvane::ui::state::ToastKind;
using test_support::FakeCoreLink;
using test_support::settled_status;
using Calls = std::vector<std::string>;

class StatusApply : public test_support::LiveStoreTest {
 protected:
  // Waits for everything the status sets off. Tests that must look at the moment in between call
  // `apply_status` themselves and settle later.
  void apply(api::Status status) {
    store_->apply_status(std::move(status));
    settle();
  }
  void fail() {
    // A failure goes through the same entry point as a good status, so the Store sees the two in
    // the order the test gives them.
    store_->apply_status(FakeCoreLink::failure());
    settle();
  }
  QStringList toast_texts() const {
    QStringList texts;
    for (const auto& t : state().toasts) texts << t.text;
    return texts;
  }
  // Whole seconds from the test runtime's clock, the base from which notice times are counted
  // back.
  std::uint64_t now_secs() { return static_cast<std::uint64_t>(rt_.clock().wall_ms() / 1000); }
};

TEST_F(StatusApply, RestartedCoreIsReportedOnce) {
  start();
  QSignalSpy changed(store_.get(), &Store::changed);
  fail();
  apply(settled_status());
  EXPECT_TRUE(toast_texts().isEmpty()) << "no earlier success: nothing restarted";

  changed.clear();
  fail();
  fail();
  EXPECT_EQ(changed.count(), 1) << "only the first failure notifies";
  EXPECT_TRUE(state().status_failed);
  ASSERT_TRUE(state().status) << "the last good status stays";

  // The first success ends the outage and brings the toast; the second finds nothing failed and
  // adds none.
  apply(settled_status());
  apply(settled_status());
  EXPECT_EQ(toast_texts(), QStringList{"Halvane 后台服务意外停止，已自动重启"});
  EXPECT_EQ(state().toasts.front().kind, ToastKind::Info);
  EXPECT_FALSE(state().status_failed);
}

TEST_F(StatusApply, SameStatusAgainChangesNothingButIsAnnounced) {
  start();
  apply(settled_status());
  core_->take_calls();
  QSignalSpy changed(store_.get(), &Store::changed);
  QSignalSpy applied(store_.get(), &Store::status_applied);
  // Loads the projects before the status is repeated, then drops the calls and signals this
  // caused, so what is counted below comes from the repeated status alone.
  store_->refresh_projects();
  settle();
  core_->take_calls();
  changed.clear();

  apply(settled_status());
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(applied.count(), 1);
  EXPECT_EQ(core_->take_calls(), Calls{}) << "no account or project read";
  EXPECT_EQ(host_->sent(), Calls{"refresh"}) << "only the first status told the host";

  auto message = settled_status();
  message.bind.message = "正在检查";
  apply(message);
  EXPECT_EQ(changed.count(), 1) << "a nested field counts as a change";
  EXPECT_EQ(core_->take_calls(), Calls{}) << "the core's state texts did not move";
}

// The host's command socket, as the host serves it.
struct HostSocket {
  struct Log {
    std::mutex mutex;
    std::vector<std::string> requests;
  };
  std::shared_ptr<Log> log = std::make_shared<Log>();
  ipc::CommandHandler handler() {
    // Captures the shared log and not `this`, so the log stays alive as long as the server holds
    // the handler. The lock is there because a request can come in while the test takes the list.
    return [log = log](std::string_view request) {
      std::lock_guard lock(log->mutex);
      log->requests.emplace_back(request);
      return true;
    };
  }
  // Empties the log as it returns it, so each check covers only the requests since the last one.
  std::vector<std::string> taken() {
    std::lock_guard lock(log->mutex);
    return std::exchange(log->requests, {});
  }
};

TEST_F(StatusApply, PausingOrResumingTellsTheHostOverItsSocket) {
  const auto data = home_.path() / "data";
  HostSocket host;
  ASSERT_TRUE(ipc::start_host_command_server(data, "host", host.handler()).has_value());
  // Replaces the fake host with the real SocketHostLink, so a refresh has to travel over the
  // socket. The server is started first so that the first status already finds it.
  start_with(
      StoreLinks{core_, std::make_shared<SocketHostLink>(data), sleeper_->sleeper(), updater_});

  const auto with_tunnel = [](const char* tunnel) {
    auto s = settled_status();
    s.tunnel = tunnel;
    return s;
  };
  // Only entering or leaving "paused" tells the host after the first status: online to connecting
  // sends nothing, connecting to paused sends a refresh, paused again sends nothing, and paused to
  // online sends one more.
  apply(with_tunnel("online"));
  EXPECT_EQ(host.taken(), Calls{"refresh"}) << "the first status";
  apply(with_tunnel("connecting"));
  EXPECT_EQ(host.taken(), Calls{});
  apply(with_tunnel("paused"));
  EXPECT_EQ(host.taken(), Calls{"refresh"});
  apply(with_tunnel("paused"));
  EXPECT_EQ(host.taken(), Calls{});
  apply(with_tunnel("online"));
  EXPECT_EQ(host.taken(), Calls{"refresh"});
  ipc::remove_command_socket(data, "host");
}

TEST_F(StatusApply, TellingTheHostNeverBlocksTheUiThread) {
  start();
  // Bypasses `apply`, whose `settle` would already have run the background job that the next check
  // expects to be waiting.
  store_->apply_status(settled_status());
  EXPECT_EQ(host_->sent(), Calls{}) << "handed to the background executor";
  settle();
  EXPECT_EQ(host_->sent(), Calls{"refresh"});
}

TEST_F(StatusApply, SigningOutForgetsTheAccountJobsAndHold) {
  start();
  apply(settled_status());
  store_->refresh_jobs();
  store_->set_onboarding_hold(OnboardingHold{"https://m.example/x", "mac", false, true, 1});
  settle();
  // Makes sure there is something to forget; otherwise the checks after signing out would pass
  // with nothing ever loaded.
  ASSERT_TRUE(state().account);
  ASSERT_TRUE(state().jobs);
  core_->take_calls();

  auto out = settled_status();
  out.logged_in = false;
  apply(out);
  EXPECT_FALSE(state().account);
  EXPECT_FALSE(state().account_loading);
  EXPECT_FALSE(state().jobs);
  EXPECT_EQ(state().jobs_error, "");
  EXPECT_FALSE(state().onboarding_hold);
  EXPECT_EQ(core_->take_calls(), Calls{}) << "no account read while signed out";
}

TEST_F(StatusApply, SigningInAgainKeepsOnlyAHoldOfThatSignIn) {
  start();
  auto first = settled_status();
  first.auth_revision = 7;
  apply(first);
  // The last field ties the hold to a sign-in: 8 here against revision 7 in the status, so
  // applying that status again drops it.
  store_->set_onboarding_hold(OnboardingHold{std::nullopt, std::nullopt, false, false, 8});
  apply(first);
  EXPECT_FALSE(state().onboarding_hold) << "recorded for another sign-in";

  auto second = first;
  second.auth_revision = 8;
  // Recorded for revision 8 while the Store is still at 7. No status may be applied in between, or
  // the hold would be dropped as above; the second status has revision 8 and keeps it.
  store_->set_onboarding_hold(OnboardingHold{std::nullopt, std::nullopt, true, false, 8});
  core_->take_calls();
  const auto seq_before = state().account_seq;
  // Not settled, so the checks see the read still under way: the old account is gone and the new
  // one has not arrived.
  store_->apply_status(second);
  EXPECT_TRUE(state().account_loading);
  EXPECT_FALSE(state().account);
  EXPECT_EQ(state().account_seq, seq_before + 2) << "the sign-in change, then the read";
  settle();
  EXPECT_EQ(core_->take_calls(), Calls{"account"});
  ASSERT_TRUE(state().onboarding_hold);
  EXPECT_TRUE(state().onboarding_hold->rebound);

  store_->finish_onboarding();
  EXPECT_FALSE(state().onboarding_hold);
  EXPECT_EQ(state().page, halvane::ui::state::PageKind::Projects);
}

struct NoticeCase {
  const char* name;
  const char* kind;
  std::uint64_t seq;
  std::int64_t age_secs;  // negative: in the future
  bool toasted;
};

class Notices : public StatusApply, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(Notices, FreshReRegistrationAndRefreshedCredentialsAreToasted) {
  const auto& c = GetParam();
  start();
  auto status = settled_status();
  // The subtraction is signed so that a negative age moves the time forward: an age of -30 dates
  // the notice 30 seconds after now.
  status.notice =
      api::Notice{c.seq, c.kind, "通知正文",
                  static_cast<std::uint64_t>(static_cast<std::int64_t>(now_secs()) - c.age_secs)};
  apply(status);
  EXPECT_EQ(toast_texts(), c.toasted ? QStringList{"通知正文"} : QStringList{});
  // The sequence number is recorded for notices that are not toasted as well, so they too count as
  // seen.
  EXPECT_EQ(state().last_notice_seq, c.seq);

  // The same notice again is never toasted twice.
  store_->apply_status(FakeCoreLink::failure());
  apply(status);
  // The failure in between makes this status a recovery, which brings a restart toast of its own,
  // so only toasts with the notice's text are counted.
  EXPECT_EQ(toast_texts().count("通知正文"), c.toasted ? 1 : 0);
}

// The age limit includes its end: 60 seconds is still toasted, 61 is not, and a time in the future
// counts as fresh. The last three are all of age 0, so there the kind or the zero sequence number
// alone prevents the toast.
INSTANTIATE_TEST_SUITE_P(
    Cases, Notices,
    ::testing::Values(NoticeCase{"ReRegisteredNow", "re_registered", 3, 0, true},
                      NoticeCase{"ReRegistered60sAgo", "re_registered", 3, 60, true},
                      NoticeCase{"ReRegistered61sAgo", "re_registered", 3, 61, false},
                      NoticeCase{"CredentialsInTheFuture", "credentials_refreshed", 2, -30, true},
                      NoticeCase{"AddressChangedNever", "address_changed", 5, 0, false},
                      NoticeCase{"OtherKindNever", "maintenance", 5, 0, false},
                      NoticeCase{"SequenceZeroNever", "re_registered", 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatusApply, AddressNoticeDismissalLastsWhileThatNoticeDoes) {
  start();
  auto status = settled_status();
  status.notice = api::Notice{4, "address_changed", "地址已更换", now_secs()};
  core_->set_status(status);  // what the read after the acknowledgement finds
  apply(status);
  store_->dismiss_address_notice();
  settle();
  apply(status);
  EXPECT_TRUE(state().address_notice_dismissed);

  // Only the kind changes and the sequence number stays 4, so the dismissal ends because the
  // notice is no longer about the address.
  status.notice->kind = "re_registered";
  apply(status);
  EXPECT_FALSE(state().address_notice_dismissed);

  // Sets up a second dismissal to try the other way it ends: a status without any notice.
  status.notice->kind = "address_changed";
  apply(status);
  store_->dismiss_address_notice();
  settle();
  status.notice.reset();
  apply(status);
  EXPECT_FALSE(state().address_notice_dismissed);
}

}  // namespace
