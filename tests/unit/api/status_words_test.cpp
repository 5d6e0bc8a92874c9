// The core's status words as views and the host ask about them: every known word names its
// value, and a word this build does not know is neither live nor in progress nor paused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "api/activity.hpp"
#include "api/status.hpp"

namespace api {
namespace {

TunnelStop stop(std::string reason, std::optional<std::string> cause = std::nullopt) {
  TunnelStop value;
  value.reason = std::move(reason);
  value.cause = std::move(cause);
  return value;
}

CallEvent call(std::string state) {
  CallEvent value;
  value.state = std::move(state);
  return value;
}

Notice notice(std::string kind) {
  Notice value;
  value.kind = std::move(kind);
  return value;
}

// Six words name a job that has ended and three one that is still live; a requested stop is live
// until the job has really stopped. Words match by exact letters, so "Running" is Other and not
// live.
TEST(StatusWords, JobsAreLiveUntilTheyEnd) {
  const struct {
    std::string word;
    JobStatus named;
    bool live;
  } cases[] = {
      {"queued", JobStatus::Queued, true},
      {"running", JobStatus::Running, true},
      {"stop_requested", JobStatus::StopRequested, true},
      {"stopped", JobStatus::Stopped, false},
      {"completed", JobStatus::Completed, false},
      {"succeeded", JobStatus::Succeeded, false},
      {"failed", JobStatus::Failed, false},
      {"timed_out", JobStatus::TimedOut, false},
      {"cancelled", JobStatus::Cancelled, false},
      {"Running", JobStatus::Other, false},
      {"", JobStatus::Other, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(job_status_of(c.word), c.named) << c.word;
    EXPECT_EQ(job_is_live(c.word), c.live) << c.word;
  }
}

TEST(StatusWords, TunnelBindingAndRuntime) {
  Status status;
  status.tunnel = "paused";
  EXPECT_TRUE(tunnel_paused(status));
  // Only the exact word paused counts: neither pausing, which is still on its way, nor an empty
  // word does.
  for (const char* word : {"online", "stopped", "connecting", "pausing", ""}) {
    status.tunnel = word;
    EXPECT_FALSE(tunnel_paused(status)) << word;
  }
  // An unknown word must map to Other instead of the nearest known state.
  status.tunnel = "halted";
  EXPECT_EQ(tunnel_of(status), Tunnel::Other);
  status.runtime = "preparing";
  EXPECT_EQ(runtime_of(status), Runtime::Preparing);

  // in_progress is true for checking and retrying alone. "bound" is no known word here, so it
  // gives Other and counts as not in progress.
  const struct {
    std::string word;
    BindState named;
    bool in_progress;
  } binds[] = {
      {"checking", BindState::Checking, true},     {"retrying", BindState::Retrying, true},
      {"failed", BindState::Failed, false},        {"not_bound", BindState::NotBound, false},
      {"quota_full", BindState::QuotaFull, false}, {"bound", BindState::Other, false},
  };
  for (const auto& c : binds) {
    BindStatus bind;
    bind.state = c.word;
    EXPECT_EQ(bind_state_of(bind), c.named) << c.word;
    EXPECT_EQ(binding_in_progress(bind), c.in_progress) << c.word;
  }
}

// The cause matters for the reason "revoked" only, and token_reissued is the one cause here that
// lifts the verdict. No cause at all still means for good.
TEST(StatusWords, RevokedForGoodUnlessTheTokenWasReissued) {
  EXPECT_TRUE(revoked_for_good(stop("revoked")));
  EXPECT_TRUE(revoked_for_good(stop("revoked", "signed_out")));
  EXPECT_FALSE(revoked_for_good(stop("revoked", "token_reissued")));
  EXPECT_FALSE(revoked_for_good(stop("network")));
}

TEST(StatusWords, CallStatesAndNoticeKinds) {
  EXPECT_TRUE(call_running(call("running")));
  // A call in the background has its own state and does not count as running.
  EXPECT_FALSE(call_running(call("background")));
  EXPECT_EQ(call_state_of(call("partial")), CallState::Partial);
  EXPECT_EQ(call_state_of(call("queued")), CallState::Other);
  // partial counts as failed, although part of the call may have succeeded.
  for (const char* failed : {"error", "partial", "aborted"}) EXPECT_TRUE(call_failed(call(failed)));
  // cancelled is not a failure, and neither is "Error", because of its capital letter.
  for (const char* not_failed : {"ok", "running", "background", "Error", "cancelled"}) {
    EXPECT_FALSE(call_failed(call(not_failed))) << not_failed;
  }
  // The word is taken from the shared constant, so the constant and the lookup cannot drift apart
  // unnoticed.
  EXPECT_EQ(notice_kind_of(notice(std::string(kAddressChangedNotice))), NoticeKind::AddressChanged);
  EXPECT_EQ(notice_kind_of(notice("credentials_refreshed")), NoticeKind::CredentialsRefreshed);
  EXPECT_EQ(notice_kind_of(notice("welcome")), NoticeKind::Other);
}

}  // namespace
}  // namespace api
