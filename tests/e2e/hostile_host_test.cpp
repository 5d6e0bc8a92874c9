// The host and its window against a core that misbehaves: both keep running in bounded memory,
// and host.sock answers "refresh" and "quit" throughout.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "host_session.hpp"
#include "macos/ipc/command_client.hpp"
#include "support/hostile_core.hpp"

namespace e2e {
namespace {
using namespace std::chrono_literals;

using test_support::kMemoryBound;

struct HostileRoute {
  const char* mode;
  // The request that meets the hostile reply: the poller and the window send the status, the
  // window's activity thread the call page.
  const char* request;
};

// "nested_calls" for the call page of the "nested" core.
std::string route_name(const HostileRoute& r) {
  const std::string_view request(r.request);
  return std::string(r.mode) + "_" + std::string(request.substr(request.rfind('/') + 1));
}

void PrintTo(const HostileRoute& r, std::ostream* out) { *out << route_name(r); }

class HostileCoreHost : public HostSession, public ::testing::WithParamInterface<HostileRoute> {
 protected:
  void SetUp() override {
    HostSession::SetUp();
    use_core(test_support::HostileCore::program());
    env_.emplace_back("HOSTILE_CORE_MODE", GetParam().mode);
  }

  std::optional<pid_t> ui_pid() const {
    for (const auto& message : log_messages()) {
      if (message.starts_with(kUiStarted)) {
        return static_cast<pid_t>(std::stol(message.substr(kUiStarted.size())));
      }
    }
    return std::nullopt;
  }

  // Sends "refresh" until the hostile request was served `count` times; each answer has to come
  // within 3 s.
  void refresh_until_served(std::string_view request, std::size_t count) {
    const auto give_up = std::chrono::steady_clock::now() + 90s;
    while (!test_support::wait_for_hostile_request(data_dir_, request, count, 200ms)) {
      ASSERT_LT(std::chrono::steady_clock::now(), give_up)
          << "the hostile reply was never asked for\n"
          << log_dump();
      const auto asked = std::chrono::steady_clock::now();
      ASSERT_TRUE(ipc::send_command(data_dir_, "host", "refresh")) << log_dump();
      EXPECT_LT(std::chrono::steady_clock::now() - asked, 3s);
    }
  }
};

TEST_P(HostileCoreHost, HostAndWindowRunOnInBoundedMemory) {
  start_host_with_window();
  const auto window = ui_pid();
  ASSERT_TRUE(window.has_value()) << log_dump();

  // The poller and the window each meet the hostile reply, some more than once.
  refresh_until_served(GetParam().request, 3);

  ASSERT_FALSE(host_->try_wait().value().has_value()) << "the host ended\n" << log_dump();
  EXPECT_EQ(::kill(*window, 0), 0) << "the window ended\n" << log_dump();
  if (test_support::kMemoryIsMeasurable) {
    EXPECT_LT(test_support::peak_resident_bytes(host_->pid()), kMemoryBound);
    EXPECT_LT(test_support::peak_resident_bytes(*window), kMemoryBound);
  }

  EXPECT_TRUE(ipc::send_command(data_dir_, "host", "quit"));
  const auto status = wait_for_exit(*host_, 30s);
  host_.reset();
  ASSERT_TRUE(status.has_value()) << log_dump();
  EXPECT_TRUE(status->success());
}

INSTANTIATE_TEST_SUITE_P(Replies, HostileCoreHost,
                         ::testing::Values(HostileRoute{"drip", "GET /v1/status"},
                                           HostileRoute{"nested", "GET /v1/status"},
                                           HostileRoute{"nested", "GET /v1/activity/calls"},
                                           HostileRoute{"huge", "GET /v1/status"},
                                           HostileRoute{"bad_utf8", "GET /v1/status"},
                                           HostileRoute{"wrong_chunks", "GET /v1/status"},
                                           HostileRoute{"long_texts", "GET /v1/status"},
                                           HostileRoute{"list_2mb", "GET /v1/activity/jobs"},
                                           HostileRoute{"list_62mb", "GET /v1/activity/jobs"}),
                         [](const auto& info) { return route_name(info.param); });

}  // namespace
}  // namespace e2e
