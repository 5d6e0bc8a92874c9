/*
 * Tests the request layer above the transport: how a reply becomes a JSON value or an error, when
 * a request is repeated, and what the status operations send and decode. Each case scripts replies
 * for a method and path on a ScriptedCore, makes the call, then inspects the result and the
 * recorded requests. The session test also goes through the global `status_refresh_wanted` flag,
 * which it clears before and after use.
 */
#include "api/request.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/status.hpp"
#include "api_home.hpp"
#include "base/api_error_message.hpp"
#include "support/scripted_core.hpp"

namespace api {
namespace {

using test_support::ScriptedCore;

RawResponse reply(std::uint16_t status, std::string body) { return {status, std::move(body)}; }

TEST(RequestJson, ErrorReplies) {
  struct Case {
    RawResponse reply;
    std::string code;
    std::string message;  // as handed to the user-message function
  };
  // With an "error" key, a missing or non-string code becomes "error", and a missing message
  // becomes the general text. Without that key the code is built from the status, as in http_502,
  // and the message is the trimmed body, or "HTTP 502" when the body is empty. A top-level
  // "message" is not looked into: the whole body text is used.
  const Case cases[] = {
      {reply(404, R"({"error":{"code":"not_found"}})"), "not_found", "操作没有成功，请稍后再试。"},
      {reply(409, R"({"error":{"code":"device_conflict","message":"已被占用"}})"),
       "device_conflict", "已被占用"},
      {reply(404, R"({"error":"gone"})"), "error", "操作没有成功，请稍后再试。"},
      {reply(500, R"({"error":{"code":5,"message":"x"}})"), "error", "x"},
      {reply(502, " Bad Gateway\r\n"), "http_502", "Bad Gateway"},
      {reply(502, ""), "http_502", "HTTP 502"},
      {reply(0, ""), "http_0", "HTTP 0"},
      {reply(503, R"({"message":"busy"})"), "http_503", R"({"message":"busy"})"},
  };
  for (const auto& c : cases) {
    ScriptedCore core;
    core.on("GET /v1/x", {c.reply});
    auto result = request_json("GET", "/v1/x");
    ASSERT_FALSE(result.has_value()) << c.reply.body;
    EXPECT_EQ(result.error().code, c.code) << c.reply.body;
    EXPECT_EQ(result.error().status, c.reply.status) << c.reply.body;
    EXPECT_EQ(result.error().message, text::api_error_message(c.reply.status, c.code, c.message))
        << c.reply.body;
    // Error replies like these, a 503 included, must not lead to a second attempt.
    EXPECT_EQ(core.sent().size(), 1u);
  }
}

TEST(RequestJson, SuccessBodies) {
  struct Case {
    std::string body;
    std::optional<std::string> value;  // none: decode failure
  };
  // A blank body counts as null, not as a failure. For a repeated key the last value wins but the
  // first position is kept, so b stays ahead of a with the value 3. The 100,000 nested arrays must
  // end in a decode error rather than exhaust the stack.
  const Case cases[] = {
      {R"({"ok":true})", R"({"ok":true})"},
      {" \r\n", "null"},
      {"", "null"},
      {"[1] \n", "[1]"},
      {"ok", std::nullopt},
      {R"({"a":1}{"b":2})", std::nullopt},
      {R"({"b":1,"a":2,"b":3})", R"({"b":3,"a":2})"},
      {"\xEF\xBB\xBF{}", std::nullopt},
      {R"({"zzz":)" + std::string(100'000, '[') + std::string(100'000, ']') +
           R"(,"tunnel":"online"})",
       std::nullopt},
  };
  for (const auto& c : cases) {
    ScriptedCore core;
    core.ok("GET /v1/x", c.body);
    auto result = request_json("GET", "/v1/x");
    if (c.value) {
      ASSERT_TRUE(result.has_value()) << c.body;
      EXPECT_EQ(result->dump(), *c.value);
    } else {
      // Cuts the body to 40 bytes so the deeply nested case does not flood the test output.
      ASSERT_FALSE(result.has_value()) << c.body.substr(0, 40);
      EXPECT_EQ(result.error(),
                ApiError::make("decode", "后台服务返回的内容无法识别，请稍后重试。"));
    }
  }
}

TEST(RequestJson, StaleTokenIsRetriedOnce) {
  const auto stale = reply(401, R"({"error":{"code":"local_token_invalid","message":"x"}})");
  {
    ScriptedCore core;
    core.on("PUT /v1/policy", {stale, reply(200, R"({"ok":true})")});
    auto result = request_json("PUT", "/v1/policy", Json{{"allow_commands", false}}, 60);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(core.sent().size(), 2u);
    EXPECT_EQ(core.sent()[1], core.sent()[0]) << "the same request again";
    EXPECT_EQ(core.sent()[1].body, R"({"allow_commands":false})");
  }
  {
    ScriptedCore core;
    // The third reply would succeed, so a failure after exactly two calls shows that the retry is
    // not itself retried.
    core.on("GET /v1/status", {stale, stale, reply(200, "{}")});
    auto result = request_json("GET", "/v1/status");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, "local_token_invalid");
    EXPECT_EQ(result.error().status, 401);
    EXPECT_EQ(core.sent().size(), 2u);
  }
  {
    ScriptedCore core;
    // When the second attempt fails differently, its error is the one returned, not the first 401.
    core.on("GET /v1/status", {stale, test_support::not_running()});
    EXPECT_EQ(request_json("GET", "/v1/status").error().code, "core_unavailable");
  }
}

TEST(RequestJson, EndedSessionAsksForAStatusRefresh) {
  // The flag is global, so a value left by an earlier test would spoil the check below.
  status_refresh_wanted.store(false);
  {
    ScriptedCore core;
    core.on("GET /v1/account",
            {reply(403, R"({"error":{"code":"session_invalid","message":"x"}})")});
    EXPECT_EQ(request_json("GET", "/v1/account").error().code, "session_invalid");
    // The same code with status 403 leaves the flag alone; it takes the 401 below to raise it.
    EXPECT_FALSE(status_refresh_wanted.load());
  }
  ScriptedCore core;
  core.on("GET /v1/account", {reply(401, R"({"error":{"code":"session_invalid","message":"x"}})")});
  auto result = request_json("GET", "/v1/account");
  EXPECT_EQ(result.error().code, "session_invalid");
  EXPECT_EQ(core.sent().size(), 1u);
  // exchange reads the flag and clears it in one step, so the request does not leak into later
  // tests.
  EXPECT_TRUE(status_refresh_wanted.exchange(false));
}

TEST(StatusOperations, SendWhatTheCoreExpects) {
  ScriptedCore core;
  core.ok("GET /v1/status", R"({"tunnel":"paused","device_registered":true})");
  // An acknowledgement answered by 204 without a body must still count as success.
  core.on("POST /v1/notice/ack", {reply(204, "")});
  auto status = get_status();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->tunnel, "paused");
  EXPECT_TRUE(ack_notice("address_changed").has_value());

  EXPECT_EQ(core.sent(), (std::vector<test_support::SentCall>{
                             {"GET", "/v1/status", std::nullopt, 10},
                             {"POST", "/v1/notice/ack", R"({"kind":"address_changed"})", 60}}));
}

TEST(StatusOperations, UndecodableStatusIsDecodeFailureWithItsReasonInTheLog) {
  api_test::ApiHome home;
  struct Case {
    const char* body;
    const char* logged;
  };
  // The empty body reaches the decoder as null, which is not a Status. 4294967296 is one more than
  // the largest 32-bit unsigned value, so it must be refused rather than wrap to 0.
  const Case cases[] = {
      {"", "本机 API 解析响应失败：invalid type: null, expected struct Status\n"},
      {R"({"bind":null})",
       "本机 API 解析响应失败：invalid type: null, expected struct BindStatus (key `bind`)\n"},
      {R"({"bind":{"attempt":4294967296}})",
       "本机 API 解析响应失败：invalid value: integer, expected u32 (key `attempt`)\n"},
  };
  for (const auto& c : cases) {
    ScriptedCore core;
    core.ok("GET /v1/status", c.body);
    auto status = get_status();
    ASSERT_FALSE(status.has_value()) << c.body;
    EXPECT_EQ(status.error(), ApiError::make("decode", "后台服务返回的内容无法识别，请稍后重试。"));
    // `home` lives across the cases, so only the end of the log is compared; the caller gets the
    // general message while the log names the key.
    EXPECT_TRUE(home.log_text().ends_with(c.logged)) << home.log_text();
  }
}

TEST(PathSegment, EncodesEveryReservedByte) {
  struct Case {
    std::string id;
    std::string encoded;
  };
  // Encoding works on UTF-8 bytes, so one character can become three escapes. Dots are escaped
  // only when they are the whole segment: ".." changes but "a..b" does not.
  const Case cases[] = {
      {"a b/c", "a%20b%2Fc"}, {"名", "%E5%90%8D"}, {"Az09-._~", "Az09-._~"}, {"100%", "100%25"},
      {"..", "%2E%2E"},       {".", "%2E"},        {"a..b", "a..b"},         {"?x#y", "%3Fx%23y"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode_path_segment(c.id), c.encoded) << c.id;
  // path_segment adds the refusal of an empty id on top of the encoding.
  EXPECT_EQ(path_segment("").error().code, "invalid_id");
  EXPECT_EQ(*path_segment("x y"), "x%20y");
}

}  // namespace
}  // namespace api
