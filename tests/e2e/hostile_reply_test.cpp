// The local-API client against a core that misbehaves: every hostile reply ends as an error the
// user can read, within the call's deadline and in bounded memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "api/activity.hpp"
#include "api/error.hpp"
#include "api/status.hpp"
#include "api/token.hpp"
#include "support/data_home.hpp"
#include "support/fixture_home.hpp"
#include "support/hostile_core.hpp"
#include "support/private_network.hpp"

namespace {
using namespace std::chrono_literals;

using test_support::kMemoryBound;

// Drops the value and keeps only the error, so that calls with different result types fit the one
// signature of HostileCase::call.
std::expected<void, api::ApiError> read_status() {
  auto status = api::get_status();
  if (!status) return std::unexpected(status.error());
  return {};
}

std::expected<void, api::ApiError> read_jobs() {
  auto jobs = api::list_jobs();
  if (!jobs) return std::unexpected(jobs.error());
  return {};
}

// Asks without a wait, which the 15 s deadline behind this call's time limit relies on.
std::expected<void, api::ApiError> read_calls() {
  auto page = api::poll_activity_calls(0, std::nullopt, 0);
  if (!page) return std::unexpected(page.error());
  return {};
}

// One hostile reply and the error it has to become. The mode goes to the core, while the name
// becomes the test's suffix, so it must be unique and made of letters and digits. The same mode
// may serve several calls, as "nested" does for all three.
struct HostileCase {
  const char* name;
  const char* mode;
  std::function<std::expected<void, api::ApiError>()> call;
  std::string_view code;
  std::string_view message;
  // The call's deadline (status 10 s, job list 20 s, a poll without wait 15 s) and a margin
  // for the connection and a loaded machine.
  std::chrono::seconds within;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would print the raw
// bytes of the case.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileReply : public ::testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::enter_private_network());
    // Each case has a data home of its own, so a token remembered from an earlier case in this
    // process must not be carried over.
    api::forget_local_api_token();
  }

  // The order of these three matters: each is initialised from the one above it, all before SetUp
  // runs.
  test_support::FixtureHome home_;
  test_support::ScopedDataHome data_home_{home_.path()};
  const std::filesystem::path data_dir_ = data_home_.data_dir();
};

TEST_P(HostileReply, EndsInTheUsersErrorWithinTheDeadline) {
  const HostileCase& c = GetParam();
  test_support::HostileCore core(data_dir_, c.mode);
  ASSERT_TRUE(core.ready());
  if (test_support::kMemoryIsMeasurable) {
    // The peak is a high-water mark of the whole process; without a restart, an earlier case's
    // memory would count against this one.
    ASSERT_TRUE(test_support::restart_own_peak_resident_bytes());
  }

  // The clock starts once the core is ready, so its start-up does not use up the limit.
  const auto started = std::chrono::steady_clock::now();
  const auto result = c.call();
  const auto took = std::chrono::steady_clock::now() - started;

  // Has to stop the test here, because error() may not be called on a result that holds a value.
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), api::ApiError::make(c.code, c.message));
  EXPECT_LT(took, c.within);
  if (test_support::kMemoryIsMeasurable) {
    EXPECT_LT(test_support::peak_resident_bytes(::getpid()), kMemoryBound);
  }
}

// Limits are mostly the deadline plus 8 s: 10 + 8 = 18 for "Huge", 20 + 8 = 28 for job lists, 15 +
// 8 = 23 for call pages; "Drip" gets 10 + 10 = 20. Status replies that end in a decode error get 8
// s, below the 10 s deadline, so a client that merely waits until it times out fails.
INSTANTIATE_TEST_SUITE_P(
    Replies, HostileReply,
    ::testing::Values(HostileCase{"Drip", "drip", read_status, api::kCodeIo, api::kMessageIo, 20s},
                      HostileCase{"Nested", "nested", read_status, api::kCodeDecode,
                                  api::kMessageUnrecognised, 8s},
                      HostileCase{"Huge", "huge", read_status, api::kCodeIo, api::kMessageIo, 18s},
                      HostileCase{"BadUtf8", "bad_utf8", read_status, api::kCodeDecode,
                                  api::kMessageUnrecognised, 8s},
                      HostileCase{"WrongLength", "wrong_length", read_status, api::kCodeDecode,
                                  api::kMessageUnrecognised, 8s},
                      HostileCase{"WrongChunks", "wrong_chunks", read_status, api::kCodeDecode,
                                  api::kMessageUnrecognised, 8s},
                      HostileCase{"JobList2MB", "list_2mb", read_jobs, api::kCodeDecode,
                                  api::kMessageUnrecognised, 28s},
                      HostileCase{"JobList62MB", "list_62mb", read_jobs, api::kCodeDecode,
                                  api::kMessageUnrecognised, 28s},
                      HostileCase{"JobListNested", "nested", read_jobs, api::kCodeDecode,
                                  api::kMessageUnrecognised, 28s},
                      HostileCase{"CallPage62MB", "list_62mb", read_calls, api::kCodeDecode,
                                  api::kMessageUnrecognised, 23s},
                      HostileCase{"CallPageNested", "nested", read_calls, api::kCodeDecode,
                                  api::kMessageUnrecognised, 23s}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
