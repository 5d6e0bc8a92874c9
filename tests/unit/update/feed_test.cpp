/*
 * Runs the update check against a local HTTPS server and compares the offer, the empty result or
 * the exact user-facing text that comes back. A test registers replies by path on the server, then
 * points OSTREL_UPDATE_URL at one of those paths and fetches. That variable, the forced macOS
 * version and the log file are shared by the whole process, so the fixture puts the first two back
 * after each test, and tests that count log lines take a count beforehand.
 */
#include "update/feed.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/macos_version.hpp"
#include "support/data_home.hpp"
#include "support/scoped_env.hpp"
#include "update_fixture.hpp"

namespace {
using test_support::http_reply;
using update::UpdateOffer;
using update_test::ScriptedFeedServer;

// For a reply that arrived with status 200 but cannot be used, such as one without a version or a
// url. A non-https address gets a shorter text, which its test spells out.
const std::string kBadFeed = "更新信息有误。请稍后重试，或到官网下载最新安装包。";
// For failures below HTTP: no connection, a redirect that is refused or never ends, a body cut
// short or over the limit. Error statuses have texts of their own.
const std::string kUnreachable = "无法连接更新服务，请检查网络后重试。";

class FeedCheck : public ::testing::Test {
 protected:
  // log_lines() reads desktop.log under this same data home, so the home is chosen before a fetch
  // can log.
  void SetUp() override { test_support::use_test_data_home(); }
  // Drops the forced version, so 13.6 from one test cannot decide a min_os outcome in the next.
  void TearDown() override { platform::set_macos_version_for_tests(std::nullopt); }

  // The result is nested: an error text, or a success holding an optional offer that is empty when
  // nothing is newer. Route the target first, or the server answers 404.
  update::FeedResult check(const std::string& target) {
    ::setenv("OSTREL_UPDATE_URL", server_.url(target).c_str(), 1);
    // The address is looked up at call time, so setting the variable just before is enough.
    return update::fetch_update_feed();
  }

  // Whatever a test sets the address to, the process's own is put back.
  test_support::ScopedEnv feed_address_{"OSTREL_UPDATE_URL", nullptr};
  // A new fixture per test means a new server, so the request counts checked below start from
  // zero.
  ScriptedFeedServer server_;
};

// What a case expects: an offer, no newer version, or a failure text.
struct Expect {
  // Empty together with an empty failure means the check succeeded and found nothing newer.
  std::optional<UpdateOffer> offer;
  std::string failure;  // empty: success

  static Expect none() { return {}; }
  static Expect failed(std::string text) { return {std::nullopt, std::move(text)}; }
  static Expect offered(UpdateOffer offer) { return {std::move(offer), ""}; }
};

UpdateOffer offer_of(std::string version, std::optional<std::uint64_t> size,
                     std::optional<std::string> notes) {
  // The values go in by position, so they must follow the field order of UpdateOffer. Several
  // neighbours are strings, and swapping two of them would still compile.
  return {size,   std::move(version), "0.0.55", "https://dl.example/Halvane.dmg",
          "c2ln", std::move(notes)};
}

std::string feed(const std::string& members) {
  return http_reply(200, "{" + members + "}", "Content-Type: application/json\r\n");
}

// The members an offer needs besides its version. There is no comma at either end, so each case
// writes its own.
const std::string kGood =
    R"("platform":"darwin-aarch64","url":"https://dl.example/Halvane.dmg","signature":"c2ln")";

TEST_F(FeedCheck, RepliesAndFeedsGiveTheOfferNothingOrTheirText) {
  struct Case {
    std::string name;
    std::string reply;
    // Empty gives the check no OS version, and a min_os of 14.0 then does not block the offer;
    // with 13.6 it does.
    std::optional<std::string> os_version;
    Expect expect;
  };
  // The body is 10,485,761 spaces and then {}, 10,485,763 bytes in all. Read whole, it would parse
  // to an object without a version and give kBadFeed, so kUnreachable shows that the size limit
  // stopped it.
  const std::string too_long = http_reply(200, std::string(10 * 1024 * 1024 + 1, ' ') + "{}");
  // The brackets balance and version 1.0 is newer than the running one, so depth is the problem
  // here. A parser that recursed once per bracket could run out of stack instead of returning
  // kBadFeed.
  const std::string deep_feed =
      R"({"version":"1.0","x":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  // Leading v's are stripped: v0.0.55 equals the running version, and vvv leaves nothing to
  // compare. Parts compare as numbers, so 0.0.9 is older than 0.0.55, though as text it would sort
  // after it. The first two cases also show that the version is compared before the other members
  // are checked. A size of -5, 1.5 or "12" drops only the size, not the offer.
  const std::vector<Case> cases = {
      {"same version", feed(R"("version":"v0.0.55","platform":"x")"), {}, Expect::none()},
      {"older version, bad fields", feed(R"("version":"0.0.9")"), {}, Expect::none()},
      {"vv prefix",
       feed(R"("version":"vv1.0.0",)" + kGood + R"(,"size":123,"notes":"新功能")"),
       {},
       Expect::offered(offer_of("1.0.0", 123, "新功能"))},
      {"size -5, blank notes",
       feed(R"("version":"1.0",)" + kGood + R"(,"size":-5,"notes":" ")"),
       {},
       Expect::offered(offer_of("1.0", std::nullopt, std::nullopt))},
      {"size 1.5",
       feed(R"("version":"1.0",)" + kGood + R"(,"size":1.5)"),
       {},
       Expect::offered(offer_of("1.0", std::nullopt, std::nullopt))},
      {"size as text",
       feed(R"("version":"1.0",)" + kGood + R"(,"size":"12")"),
       {},
       Expect::offered(offer_of("1.0", std::nullopt, std::nullopt))},
      {"empty min_os passes", feed(R"("version":"1.0",)" + kGood + R"(,"min_os":"")"), "13.6",
       Expect::offered(offer_of("1.0", std::nullopt, std::nullopt))},
      {"min_os met", feed(R"("version":"1.0",)" + kGood + R"(,"min_os":"13.6")"), "13.6",
       Expect::offered(offer_of("1.0", std::nullopt, std::nullopt))},
      {"wrong platform",
       feed(R"("version":"1.0","platform":"darwin-x86_64")"),
       {},
       Expect::failed("没有找到适合这台 Mac 的安装包。请到官网下载。")},
      {"min_os 14.0 on 13.6", feed(R"("version":"1.0",)" + kGood + R"(,"min_os":"14.0")"), "13.6",
       Expect::failed("新版本 1.0 需要 macOS 14.0 或更高，这台 Mac 是 "
                      "13.6。请先升级系统，或继续使用当前版本。")},
      {"min_os unknown OS",
       feed(R"("version":"1.0",)" + kGood + R"(,"min_os":"14.0")"),
       {},
       Expect::offered(offer_of("1.0", std::nullopt, std::nullopt))},
      {"no url",
       feed(R"("version":"1.0","platform":"darwin-aarch64","signature":"c2ln")"),
       {},
       Expect::failed(kBadFeed)},
      {"no signature",
       feed(
           R"("version":"1.0","platform":"darwin-aarch64","url":"https://dl.example/x","signature":"")"),
       {},
       Expect::failed("新版本 1.0 暂时不能在 Halvane 里更新。请到官网下载安装包。")},
      {"no version", feed(kGood), {}, Expect::failed(kBadFeed)},
      {"only v", feed(R"("version":"vvv")"), {}, Expect::failed(kBadFeed)},
      {"not JSON", http_reply(200, "<html>"), {}, Expect::failed(kBadFeed)},
      {"an array", http_reply(200, R"(["1.0"])"), {}, Expect::failed(kBadFeed)},
      {"nested 100,000 deep", http_reply(200, deep_feed), {}, Expect::failed(kBadFeed)},
      {"401",
       http_reply(401, "no"),
       {},
       Expect::failed("更新服务暂时无法访问。请稍后重试，或到官网下载最新安装包。")},
      {"403",
       http_reply(403, "no"),
       {},
       Expect::failed("更新服务暂时无法访问。请稍后重试，或到官网下载最新安装包。")},
      {"404",
       http_reply(404, ""),
       {},
       Expect::failed("暂时无法获取更新信息，没法确认是否有新版本。请稍后重试。")},
      {"503", http_reply(503, ""), {}, Expect::failed("更新服务暂时不可用，请稍后重试。")},
      {"418", http_reply(418, ""), {}, Expect::failed("暂时无法获取更新信息，请稍后重试。")},
      {"body over 10 MiB", too_long, {}, Expect::failed(kUnreachable)},
      {"body cut short",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"version\"",
       {},
       Expect::failed(kUnreachable)},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    // The index gives each case its own path, so a reply cannot be mistaken for an earlier one on
    // the shared server.
    const std::string target = "/feed-" + std::to_string(i) + ".json";
    server_.route(target, c.reply);
    // Set on every pass, even when empty, so one case's version does not carry over to the next.
    platform::set_macos_version_for_tests(c.os_version);
    const auto result = check(target);
    if (!c.expect.failure.empty()) {
      // ASSERT, not EXPECT, because error() may be read only on a failure and *result only on a
      // success.
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), c.expect.failure);
    } else {
      ASSERT_TRUE(result.has_value()) << result.error();
      // Compares two optionals, so for Expect::none() both have to be empty.
      EXPECT_EQ(*result, c.expect.offer);
    }
  }
}

TEST_F(FeedCheck, AskesWithTheUserAgentAndAcceptHeader) {
  server_.route("/feed.json", feed(R"("version":"0.0.1")"));
  ASSERT_TRUE(check("/feed.json").has_value());
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // Header names are looked up in lower case. at() throws when one was not sent, which fails the
  // test.
  EXPECT_EQ(requests[0].headers.at("user-agent"), "Halvane/0.0.55");
  EXPECT_EQ(requests[0].headers.at("accept"), "application/json");
}

TEST_F(FeedCheck, AFailedStatusIsLoggedOnceAndTheBodyIgnored) {
  // Earlier tests may have logged to the same file, so the new line is told apart by count.
  const auto before = update_test::log_lines().size();
  server_.route("/gone.json", http_reply(404, R"({"version":"9.0"})"));
  ASSERT_FALSE(check("/gone.json").has_value());
  const auto lines = update_test::log_lines();
  ASSERT_EQ(lines.size(), before + 1);
  EXPECT_THAT(lines.back(), ::testing::HasSubstr("检查更新失败:HTTP 404"));
}

TEST_F(FeedCheck, RedirectsAreFollowedOverHttpsOnly) {
  server_.route("/final.json", feed(R"("version":"0.0.1")"));
  server_.route("/moved.json",
                http_reply(302, "", "Location: " + server_.url("/final.json") + "\r\n"));
  // It listens without answering, so a client that did try plain HTTP would show up in connected()
  // as a queued connection.
  const update_test::SilentPort plain;
  server_.route("/downgrade.json",
                http_reply(302, "", "Location: " + plain.url("/final.json") + "\r\n"));
  server_.route("/loop.json", http_reply(302, "", "Location: /loop.json\r\n"));

  const auto moved = check("/moved.json");
  ASSERT_TRUE(moved.has_value()) << moved.error();
  // The feed behind the redirect says 0.0.1, older than the running version, so success comes
  // without an offer.
  EXPECT_FALSE(moved->has_value());
  // Counted after the good redirect, so the two failures below must add exactly one line each;
  // lines[before] is then the first of them.
  const auto before = update_test::log_lines().size();
  EXPECT_EQ(update_test::failure_of(check("/downgrade.json")), kUnreachable);
  EXPECT_FALSE(plain.connected()) << "the plain address was tried";
  EXPECT_EQ(update_test::failure_of(check("/loop.json")), kUnreachable);
  const auto lines = update_test::log_lines();
  ASSERT_EQ(lines.size(), before + 2);
  EXPECT_THAT(lines[before], ::testing::HasSubstr("检查更新失败:"));
  // The loop is given up after the first request and five redirects.
  const auto requests = server_.requests();
  // Counted by target, because the server's list also holds the requests of the other redirects
  // above.
  EXPECT_EQ(
      std::ranges::count(requests, std::string("/loop.json"), &test_support::HttpsRequest::target),
      6);
}

TEST_F(FeedCheck, AnAddressThatIsNotHttpsIsRefusedWithoutARequest) {
  // "https:/" has the right scheme but lacks the second slash, so comparing the scheme alone would
  // let it through.
  for (const char* address : {"http://x", "https:/", "ftp://example.com/feed.json"}) {
    ::setenv("OSTREL_UPDATE_URL", address, 1);
    EXPECT_EQ(update_test::failure_of(update::fetch_update_feed()),
              "更新信息有误。请到官网下载最新安装包。")
        << address;
  }
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(FeedCheck, AnEmptyOrUnsetAddressMeansTheBuiltInFeed) {
  ::setenv("OSTREL_UPDATE_URL", "", 1);
  EXPECT_EQ(update::update_feed_address(), "https://halvane.app/updates/macos.json");
  ::unsetenv("OSTREL_UPDATE_URL");
  EXPECT_EQ(update::update_feed_address(), "https://halvane.app/updates/macos.json");
  ::setenv("OSTREL_UPDATE_URL", " https://a.example/f.json", 1);
  // A non-empty value comes back untouched, leading space included; only an empty or unset one
  // falls back.
  EXPECT_EQ(update::update_feed_address(), " https://a.example/f.json");
}

TEST_F(FeedCheck, AServerThatDoesNotAnswerIsUnreachable) {
  ::setenv("OSTREL_UPDATE_URL", "https://127.0.0.1:1/feed.json", 1);
  // The address is well-formed https, so it passes the check on the scheme and fails only at
  // connecting, which gives a different text.
  EXPECT_EQ(update_test::failure_of(update::fetch_update_feed()), kUnreachable);
  EXPECT_THAT(update_test::log_lines().back(), ::testing::HasSubstr("检查更新失败:"));
}

}  // namespace
