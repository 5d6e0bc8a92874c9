#include "support/scripted_core.hpp"

#include <gtest/gtest.h>

#include <future>

#include "api/request.hpp"

namespace {

using test_support::ok_reply;
using test_support::ScriptedCore;
using test_support::SentCall;

// Folds success and failure into one string, so a single comparison covers both: the JSON text of
// a reply, or the error code.
std::string body_of(const std::expected<api::Json, api::ApiError>& reply) {
  return reply ? reply->dump() : reply.error().code;
}

TEST(ScriptedCore, AnswersByRouteAndRepeatsTheLastReply) {
  ScriptedCore core;
  core.on("GET /v1/jobs", {ok_reply("1"), ok_reply("2")});
  core.ok("POST /v1/jobs", "3");
  EXPECT_EQ(body_of(api::request_json("GET", "/v1/jobs")), "1");
  EXPECT_EQ(body_of(api::request_json("POST", "/v1/jobs", api::Json{{"a", 1}}, 7)), "3");
  EXPECT_EQ(body_of(api::request_json("GET", "/v1/jobs?after=4")), "2") << "the query is no route";
  EXPECT_EQ(body_of(api::request_json("GET", "/v1/jobs")), "2");
  // A route without a script answers as if the core were not running, and the request is still
  // logged below.
  EXPECT_EQ(body_of(api::request_json("GET", "/v1/status")), api::kCodeCoreUnavailable);

  core.on("GET /v1/jobs", {ok_reply("5")});
  EXPECT_EQ(body_of(api::request_json("GET", "/v1/jobs")), "5") << "a new script starts afresh";

  EXPECT_EQ(core.sent_to("POST /v1/jobs"),
            (std::vector<SentCall>{{"POST", "/v1/jobs", R"({"a":1})", 7}}));
  // The log keeps the order of arrival and the query string, although the query plays no part in
  // choosing the script.
  EXPECT_EQ(core.requests(),
            (std::vector<std::string>{"GET /v1/jobs", "POST /v1/jobs", "GET /v1/jobs?after=4",
                                      "GET /v1/jobs", "GET /v1/status", "GET /v1/jobs"}));
}

TEST(ScriptedCore, AnyRouteScriptServesOnlyRoutesWithoutTheirOwn) {
  ScriptedCore core;
  // The routes without a script share this one queue: /v1/a takes 1, /v1/b takes 2, and then 2
  // repeats. The request to /v1/own takes nothing from it.
  core.on_any({ok_reply("1"), ok_reply("2")});
  core.ok("GET /v1/own", "3");
  EXPECT_EQ(body_of(api::request_json("GET", "/v1/a")), "1");
  EXPECT_EQ(body_of(api::request_json("GET", "/v1/own")), "3");
  EXPECT_EQ(body_of(api::request_json("PUT", "/v1/b")), "2");
  EXPECT_EQ(body_of(api::request_json("GET", "/v1/a")), "2");
}

TEST(ScriptedCore, AHeldRouteAnswersOnlyOnceReleased) {
  ScriptedCore core;
  core.ok("GET /v1/status", "{}");
  core.ok("GET /v1/jobs", "[]");
  core.hold("GET /v1/status");
  // The held request blocks its caller, so it needs a thread of its own.
  auto held = std::async(std::launch::async, [] { return api::request_json("GET", "/v1/status"); });
  // Waiting for the recorded call makes sure the request has arrived before the checks below.
  ASSERT_TRUE(core.wait_for_calls("GET /v1/status", 1)) << "recorded while it waits";
  EXPECT_EQ(body_of(api::request_json("GET", "/v1/jobs")), "[]") << "other routes still answer";
  // A zero wait only polls: timeout means the reply is still outstanding.
  EXPECT_EQ(held.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

  core.release("GET /v1/status");
  EXPECT_EQ(body_of(held.get()), "{}");
  EXPECT_EQ(body_of(api::request_json("GET", "/v1/status")), "{}") << "released for good";
}

}  // namespace
