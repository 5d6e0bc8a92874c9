// How the operations of activity, permissions, remote access, projects, skills and memory read
// their replies: what decodes, what is `decode`, and what the untyped ones accept.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "api/activity.hpp"
#include "api/memory.hpp"
#include "api/permissions.hpp"
#include "api/projects.hpp"
#include "api/remote_access.hpp"
#include "api/skills.hpp"
#include "api_home.hpp"
#include "support/scripted_core.hpp"
#include "typed_replies.hpp"

namespace api {
namespace {

using test_support::ok_reply;
using test_support::ScriptedCore;

using api_test::typed;
using api_test::TypedCase;

// These replies are read leniently: a field that is absent, null or of the wrong type gives way to
// a fallback instead of an error. The getters fall back to true for the policy and 0 for the
// level, the setters to the value they just sent. For {"level":-1} both level calls give -1, while
// get_policy() gives true and set_policy(false) gives false.
TEST(PermissionReplies, EachCallTakesTheReplysValueOnlyWhenItHasTheRightType) {
  api_test::ApiHome home;
  struct Case {
    const char* reply;
    bool policy;             // get_policy
    bool confirmed_policy;   // set_policy(false)
    std::int64_t level;      // get_computer_level
    std::int64_t confirmed;  // set_computer_level(3)
  };
  constexpr auto kMaxLevel = std::numeric_limits<std::int64_t>::max();
  // An empty body or a list counts as a reply without fields. Nothing is converted: 1 is no
  // boolean, true and "2" are no level, and 2.5 is not rounded. Levels beyond the signed 64-bit
  // range, such as 2^63, are neither wrapped nor clamped but take the fallback. A level that does
  // fit is passed on as it is, even -1.
  const Case cases[] = {
      {"{}", true, false, 0, 3},
      {"", true, false, 0, 3},
      {R"([true,2])", true, false, 0, 3},
      {R"({"allow_commands":null,"level":null})", true, false, 0, 3},
      {R"({"allow_commands":false,"level":2})", false, false, 2, 2},
      {R"({"allow_commands":true,"level":1})", true, true, 1, 1},
      {R"({"level":-1})", true, false, -1, -1},
      {R"({"level":0})", true, false, 0, 0},
      {R"({"allow_commands":"true","level":"2"})", true, false, 0, 3},
      {R"({"allow_commands":1,"level":true})", true, false, 0, 3},
      {R"({"allow_commands":{},"level":2.5})", true, false, 0, 3},
      {R"({"level":9223372036854775807})", true, false, kMaxLevel, kMaxLevel},
      {R"({"level":9223372036854775808})", true, false, 0, 3},
      {R"({"level":18446744073709551616})", true, false, 0, 3},
      {R"({"level":-9223372036854775809})", true, false, 0, 3},
  };
  for (const auto& c : cases) {
    ScriptedCore core;
    // The one reply set here answers all four calls below, so each row shows how getters and
    // setters treat the same text.
    core.on_any({ok_reply(c.reply)});
    EXPECT_EQ(get_policy().value(), c.policy) << c.reply;
    EXPECT_EQ(get_computer_level().value(), c.level) << c.reply;
    // The values sent differ from the getters' fallbacks, false against true and 3 against 0, so a
    // setter that used the wrong fallback would be caught by the empty replies.
    const auto policy = set_policy(false);
    const auto level = set_computer_level(3);
    // This has to stop the test on failure, since reading the value of an expected that holds an
    // error is undefined behaviour.
    ASSERT_TRUE(policy.has_value() && level.has_value()) << c.reply << " is no failure";
    EXPECT_EQ(*policy, c.confirmed_policy) << c.reply;
    EXPECT_EQ(*level, c.confirmed) << c.reply;
  }
}

// Leniency covers the body of a successful reply and not the status. If a 500 turned into the
// fallback, the caller would see an allowed policy that the core never reported. The code and
// message come from the error object in the body.
TEST(PermissionReplies, FailedCallIsNeverTakenForTheDefault) {
  ScriptedCore core;
  core.on_any({api::RawResponse{500, R"({"error":{"code":"boom","message":"后台出错了"}})"}});
  for (auto result : {get_policy().error(), set_policy(true).error()}) {
    EXPECT_EQ(result.code, "boom");
    EXPECT_EQ(result.status, 500);
  }
  EXPECT_EQ(get_computer_level().error().code, "boom");
  EXPECT_EQ(pause_remote().error().message, "后台出错了");
}

// Unlike the permission calls, these decode as a whole, and one wrong field fails the entire
// reply. Missing fields are harmless, so "{}" passes wherever it is tried here, but an empty body
// is not an empty object and fails.
TEST(TypedReplies, DecodeOrFailWhole) {
  api_test::ApiHome home;
  // The table needs calls without arguments, so these lambdas fix the arguments; functions that
  // take none, such as list_jobs, go in directly.
  const auto page = [] { return poll_activity_calls(0, std::nullopt, 0); };
  const auto job = [] { return get_job_detail("j1"); };
  const auto add = [] { return add_project("/p"); };
  const auto globals = [] { return list_global_skills(); };
  const auto project_skills = [] { return list_project_skills("p1"); };
  const auto memory = [] { return get_memory("p1"); };
  const auto saved = [] { return save_memory("p1", "local", "x", "r1"); };
  // Null passes just where a value is optional: a job's terminal, a skill's name, the shared and
  // local memory, but not events, conflict or global. Integer fields refuse any floating-point
  // number, even 1.0; duration_ms is a float for a job but an integer for an event. Signed fields
  // such as ts_ms, modified_ms and active_jobs take negative numbers, while chars and scripts do
  // not. Records may also come as arrays, which can be shorter than the field list but not longer:
  // a project takes six values and refuses seven.
  const TypedCase cases[] = {
      {"empty page", typed(page), "{}", true},
      {"event ts negative", typed(page), R"({"events":[{"id":1,"ts_ms":-5}]})", true},
      {"event ts fraction", typed(page), R"({"events":[{"id":1,"ts_ms":1.5}]})", false},
      {"event float duration", typed(page), R"({"events":[{"duration_ms":1500.5}]})", false},
      {"event int duration", typed(page), R"({"events":[{"duration_ms":1500}]})", true},
      {"one bad event", typed(page), R"({"events":[{"id":1},{"id":-1}]})", false},
      {"events null", typed(page), R"({"events":null})", false},
      {"page null", typed(page), "", false},
      {"jobs empty object", typed(list_jobs), "{}", true},
      {"jobs null", typed(list_jobs), R"({"jobs":null})", false},
      {"job float duration", typed(list_jobs), R"({"jobs":[{"job_id":"j","duration_ms":1500.5}]})",
       true},
      {"job float exit code", typed(list_jobs), R"({"jobs":[{"exit_code":1.0}]})", false},
      {"detail terminal null", typed(job), R"({"job_id":"j","terminal":null})", true},
      {"detail terminal text", typed(job), R"({"terminal":"yes"})", false},
      {"projects empty", typed(list_projects), "{}", true},
      {"project six values", typed(list_projects), R"({"projects":[["p1","n","/p",true,true,-1]]})",
       true},
      {"project seven values", typed(list_projects),
       R"({"projects":[["p1","n","/p",true,true,0,0]]})", false},
      {"project connected null", typed(list_projects), R"({"projects":[{"connected":null}]})",
       false},
      {"project enabled text", typed(list_projects), R"({"projects":[{"enabled":"true"}]})", false},
      {"project jobs 1.0", typed(list_projects), R"({"projects":[{"active_jobs":1.0}]})", false},
      {"count above i64", typed(list_projects), R"({"count":9223372036854775808})", false},
      {"added project empty body", typed(add), "", false},
      {"roots null", typed(globals), R"({"roots":null})", false},
      {"skills null in a root", typed(globals), R"({"roots":[{"path":"/s","skills":null}]})",
       false},
      {"root of two values", typed(globals), R"({"roots":[["/s",true]],"agent_hint":""})", true},
      {"skill name null", typed(project_skills), R"({"skills":[["pkg",null,"d",null,false,3]]})",
       true},
      {"skill conflict null", typed(project_skills), R"({"skills":[{"conflict":null}]})", false},
      {"skill scripts -1", typed(project_skills), R"({"skills":[{"scripts":-1}]})", false},
      {"skill scripts 2.5", typed(project_skills), R"({"skills":[{"scripts":2.5}]})", false},
      {"skill description number", typed(project_skills), R"({"skills":[{"description":1}]})",
       false},
      {"created empty body", typed([] { return create_global_skill("/s", "n", "d"); }), "", false},
      {"installed empty body", typed([] { return install_skill(std::nullopt, "n", "c"); }), "",
       false},
      {"memory empty object", typed(memory), "{}", true},
      {"memory shared null", typed(memory), R"({"shared":null,"local":null})", true},
      {"memory global null", typed(memory), R"({"global":null})", false},
      {"memory templates null", typed(memory), R"({"templates":null})", false},
      {"memory revision number", typed(memory), R"({"global":{"revision":5}})", false},
      {"memory modified -1", typed(memory), R"({"global":{"modified_ms":-1}})", true},
      {"memory modified 1.5", typed(memory), R"({"local":{"modified_ms":1.5}})", false},
      {"memory chars -1", typed(memory), R"({"shared":{"chars":-1}})", false},
      {"memory empty body", typed(memory), "", false},
      {"saved empty object", typed(saved), "{}", true},
      {"saved revision null", typed(saved), R"({"revision":null})", false},
  };
  for (const auto& c : cases) {
    ScriptedCore core;
    core.on_any({ok_reply(c.reply)});
    EXPECT_EQ(c.call(), c.decodes) << c.name;
  }
}

// The table above checks whether a reply decodes; here the values are read back. Each block ends
// the life of its scripted core before the next one is set up.
TEST(TypedReplies, ValuesLandInTheirFields) {
  {
    ScriptedCore core;
    core.on_any({ok_reply(
        R"({"jobs":[{"job_id":"j","duration_ms":1500.5,"status":"running","extra":{"x":1}}]})")});
    const auto jobs = list_jobs().value();
    // The size has to be right before the element is read, or the indexing below would run past
    // the end.
    ASSERT_EQ(jobs.jobs.size(), 1u);
    EXPECT_EQ(jobs.jobs[0].duration_ms, 1500.5);
    EXPECT_EQ(jobs.jobs[0].project, "");
    EXPECT_EQ(jobs.jobs[0].status, "running");
  }
  {
    ScriptedCore core;
    core.on_any({ok_reply(
        R"({"epoch":7,"rev":9,"reset":true,"running":1,"events":[{"id":3,"stdout":"o","stderr":"e","state":"running","state":"error"}]})")});
    const auto page = poll_activity_calls(0, std::nullopt, 0).value();
    EXPECT_EQ(page.epoch, 7u);
    EXPECT_EQ(page.rev, 9u);
    ASSERT_EQ(page.events.size(), 1u);
    // The keys stdout and stderr fill members with other names, as those two words are macros in
    // the C library.
    EXPECT_EQ(page.events[0].stdout_text, "o");
    EXPECT_EQ(page.events[0].stderr_text, "e");
    // The event carries state twice, and the later value wins.
    EXPECT_EQ(page.events[0].state, "error");
  }
  {
    ScriptedCore core;
    core.on_any({ok_reply(R"({"projects":[["p1","n","/p"]],"count":1})")});
    const auto list = list_projects().value();
    // Three values arrive for six fields, so both flags stay false and the job count stays 0.
    EXPECT_EQ(list.projects, (std::vector<Project>{{"p1", "n", "/p", false, false, 0}}));
  }
  {
    ScriptedCore core;
    core.on_any({ok_reply(R"({"skills":[{"package":"a"},{"package":"b","name":""}]})")});
    const auto skills = list_project_skills("p1").value();
    // An absent name and an empty one stay distinguishable: the first has no value, the second is
    // an empty string.
    EXPECT_FALSE(skills.skills[0].name.has_value());
    EXPECT_EQ(skills.skills[1].name, "");
  }
  {
    ScriptedCore core;
    core.on_any({ok_reply(R"({"global":{"revision":"a","revision":"b"},"shared":null})")});
    const auto info = get_memory("p1").value();
    EXPECT_EQ(info.global.revision, "b");
    // An explicit null and a missing key both read as no value.
    EXPECT_FALSE(info.shared.has_value());
    EXPECT_FALSE(info.global.modified_ms.has_value());
  }
}

// For these calls the status alone decides. A 204 counts as success whether the body is empty,
// null, a list or an object, so a body that says "ok":false is not turned into an error.
TEST(UntypedReplies, AnyTwoHundredIsSuccessEvenEmpty) {
  // std::function gives plain functions and lambdas with fixed arguments one common type, so a
  // single loop can run them.
  const std::function<std::expected<Json, ApiError>()> calls[] = {
      [] { return stop_job("j"); },
      clear_calls,
      pause_remote,
      resume_remote,
      ensure_runtime,
      repair_runtime,
      [] { return remove_project("p"); },
      [] { return rename_project("p", "n"); },
      [] { return set_project_enabled("p", true); },
      [] { return open_project_skills("p"); },
      [] { return open_skill_root("/s"); },
      [] { return set_skill_roots({"/s"}); },
      [] { return set_memory_settings(true, true); },
      [] { return open_memory_file("p"); },
  };
  for (const char* body : {"", "null", "[1]", R"({"ok":false})"}) {
    for (std::size_t i = 0; i < std::size(calls); ++i) {
      ScriptedCore core;
      core.on_any({api::RawResponse{204, body}});
      // The entries have no names, so a failure prints the index, counted from zero: 3 is
      // resume_remote.
      EXPECT_TRUE(calls[i]().has_value()) << i << " " << body;
    }
  }
}

}  // namespace
}  // namespace api
