// This computer's address policy against the development core: what it refuses, and how the
// allow-list and the address's lifetime decide the requests the access log shows. The requests
// are the self-test's, which reach the address from the service's prober at 192.0.2.80.
#include "account_session.hpp"
#include "api/device_policy.hpp"
#include "api/diagnostics.hpp"

namespace {

constexpr const char* kProber = "192.0.2.80";

// A step's state and detail.
using Verdict = std::pair<std::string, std::string>;

// Sets address policies and observes their effect from outside: reach() runs the self-test, whose
// last step sends a request to the device's address, and the access log then tells how that
// request was judged. Each reach() on an online device leaves one log entry, so the tests can
// count on exact numbers. A policy belongs to a registered device, so registration or
// bring_online() has to come first.
class DevCorePolicy : public e2e::AccountSession {
 protected:
  // The self-test's verdict on reaching the address, and its explanation.
  Verdict reach() const {
    const auto test = api::run_self_test().value();
    const auto& step = test.steps.back();
    // This is an EXPECT because GoogleTest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_EQ(step.key, "reach");
    return {step.state, step.detail};
  }
};

TEST_F(DevCorePolicy, RefusedPoliciesChangeNothing) {
  start();
  sign_up();
  // Signed in but not registered, the core has no device to attach a policy to and answers with a
  // conflict.
  const auto unregistered = api::set_device_policy({}, 30);
  ASSERT_FALSE(unregistered.has_value());
  EXPECT_EQ(unregistered.error().code, "device_not_bound");
  EXPECT_EQ(unregistered.error().status, 409);

  ASSERT_TRUE(api::register_device("这台电脑"));
  const auto stored = api::set_device_policy({"203.0.113.0/24", "2001:db8::1"}, 30).value();
  EXPECT_EQ(stored.ip_allowlist, (std::vector<std::string>{"203.0.113.0/24", "2001:db8::1"}));
  EXPECT_EQ(stored.capability_ttl_days, 30);
  ASSERT_TRUE(stored.capability_expires_at.has_value());

  struct Refused {
    std::vector<std::string> list;
    std::optional<std::int64_t> ttl;
    const char* code;
  };
  // The list entries fail for different reasons: not an address, a prefix longer than the 32 bits
  // of IPv4, a slash without a length, and empty text. The lifetimes 0 and 366 are refused
  // although their lists are fine.
  const Refused rows[] = {
      {{"not-an-ip"}, std::nullopt, "invalid_allowlist"},
      {{"10.0.0.0/33"}, std::nullopt, "invalid_allowlist"},
      {{"203.0.113.0/"}, std::nullopt, "invalid_allowlist"},
      {{""}, std::nullopt, "invalid_allowlist"},
      {{}, 0, "invalid_request"},
      {{}, 366, "invalid_request"},
  };
  for (const auto& row : rows) {
    const auto reply = api::set_device_policy(row.list, row.ttl);
    ASSERT_FALSE(reply.has_value()) << row.code;
    EXPECT_EQ(reply.error().code, row.code);
    EXPECT_EQ(reply.error().status, 400);
  }
  // The whole policy is compared, so a refused request may not have changed even a part of it.
  EXPECT_EQ(api::device_policy("GET", std::nullopt).value(), stored);

  // Here nullopt means no lifetime, not "leave as it is": the 30 days set before are gone, and the
  // expiry with them.
  const auto open = api::set_device_policy({}, std::nullopt).value();
  EXPECT_TRUE(open.ip_allowlist.empty());
  EXPECT_FALSE(open.capability_ttl_days.has_value());
  EXPECT_FALSE(open.capability_expires_at.has_value());
}

TEST_F(DevCorePolicy, AccessLogFollowsTheAllowListPageByPage) {
  start();
  bring_online();
  ASSERT_TRUE(api::set_device_policy({"203.0.113.0/24"}, std::nullopt));
  EXPECT_EQ(reach(),
            (Verdict{"fail", std::string("访问白名单拦截了测试请求（来自 ") + kProber + "）"}));
  ASSERT_TRUE(api::set_device_policy({"203.0.113.0/24", "192.0.2.0/24"}, std::nullopt));
  EXPECT_EQ(reach().first, "ok");

  const auto log = api::get_access_log(20, std::nullopt).value();
  // The two entries are the two reach() calls. Bringing the device online adds none.
  ASSERT_EQ(log.items.size(), 2u);
  EXPECT_FALSE(log.items[0].denied.has_value()) << "newest first";
  EXPECT_EQ(log.items[0].status, 200);
  EXPECT_EQ(log.items[1].denied, "ip_not_allowed");
  EXPECT_EQ(log.items[1].status, 403);
  EXPECT_FALSE(log.items[1].tool.has_value());
  EXPECT_EQ(log.items[1].ip, kProber);
  // Both entries fit into the page of 20, so there is no older page to point to.
  EXPECT_FALSE(log.next_before.has_value());
  ASSERT_TRUE(log.last_24h.has_value());
  EXPECT_EQ(log.last_24h->requests, 2);
  // The refused request counts among the two requests as well as here.
  EXPECT_EQ(log.last_24h->denied, 1);
  ASSERT_TRUE(log.known_ips.has_value());
  ASSERT_EQ(log.known_ips->size(), 1u);
  // Both requests came from one address, so it is listed once with 2 hits, the refused one
  // included.
  EXPECT_EQ(log.known_ips->at(0).hits, 2);

  const auto first = api::get_access_log(1, std::nullopt).value();
  ASSERT_EQ(first.items.size(), 1u);
  EXPECT_EQ(first.items[0], log.items[0]);
  ASSERT_TRUE(first.next_before.has_value());
  // The cursor from the first page continues with the next older entry. It is the last one, so
  // this page has no cursor.
  const auto second = api::get_access_log(1, first.next_before).value();
  ASSERT_EQ(second.items.size(), 1u);
  EXPECT_EQ(second.items[0], log.items[1]);
  EXPECT_FALSE(second.next_before.has_value());
}

TEST_F(DevCorePolicy, AnExpiredAddressIsRefusedUntilItIsReplaced) {
  start();
  bring_online();
  ASSERT_TRUE(api::set_device_policy({}, 7));
  // The expiry is moved into the past in the core's stored state, as a lifetime of 7 days cannot
  // be waited for. This must follow the policy call, which sets the expiry itself.
  edit_state(
      [](api::Json& document) { document["device"]["expires_at"] = "2000-01-01T00:00:00Z"; });
  EXPECT_EQ(reach(), (Verdict{"fail", "MCP 地址已过期，请更换地址"}));
  EXPECT_EQ(api::get_access_log(20, std::nullopt).value().items.at(0).denied, "expired");

  // The 7-day lifetime outlives the replaced address, so the new one gets a fresh expiry and is
  // reachable again.
  const auto rotated = api::rotate_device_address().value();
  ASSERT_TRUE(rotated.expires_at.has_value());
  // ISO timestamps sort as text in order of time, so any date from 2026 on is greater than
  // "2026-", while the expired one from 2000 is not.
  EXPECT_GT(*rotated.expires_at, "2026-");
  EXPECT_EQ(reach().first, "ok");
}

}  // namespace
