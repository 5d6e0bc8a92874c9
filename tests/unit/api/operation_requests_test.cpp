// Every operation of activity, permissions, remote access, projects, skills and memory: the
// method, the target, the exact body and the read time-out that reach the transport.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "api/activity.hpp"
#include "api/memory.hpp"
#include "api/permissions.hpp"
#include "api/projects.hpp"
#include "api/remote_access.hpp"
#include "api/skills.hpp"
#include "request_table.hpp"
#include "support/scripted_core.hpp"

namespace api {
namespace {

using api_test::expect_requests;
using api_test::op;
using api_test::RequestRow;
using test_support::ok_reply;
using test_support::ScriptedCore;

// The polling rows show that the read time-out follows the wait: 0 gives 15, 25 gives 40, and the
// largest 32-bit wait, 4294967295, gives 4294967310. That last sum no longer fits in 32 bits, so
// it has to be made in 64. The largest 64-bit `after` in the same row likewise catches a narrowing
// or signed conversion. Epoch 0 is sent as epoch=0 while no epoch leaves the parameter out, so
// zero must not be taken for absent.
TEST(OperationRequests, MethodTargetBodyAndTimeout) {
  // Bodies are compared as text, so key order and spacing count, not just the JSON value. In a
  // body an absent optional keeps its key with null, and an empty string stays empty:
  // install_skill sends "root":null for nullopt but "root":"" for "". Job ids travel in the path
  // and are percent-encoded, as in a%20b%2Fc, while project ids travel in the body as they are,
  // such as "p/1 x". A seventh value in a row replaces the default {} reply.
  const RequestRow rows[] = {
      {"poll first", op([] { return poll_activity_calls(0, std::nullopt, 0); }), "GET",
       "/v1/activity/calls?after=0&wait=0", std::nullopt, 15},
      {"poll", op([] { return poll_activity_calls(42, 7, 25); }), "GET",
       "/v1/activity/calls?after=42&epoch=7&wait=25", std::nullopt, 40},
      {"poll epoch 0",
       op([] { return poll_activity_calls(18446744073709551615u, 0, 4294967295u); }), "GET",
       "/v1/activity/calls?after=18446744073709551615&epoch=0&wait=4294967295", std::nullopt,
       4294967310u},
      {"jobs", op(list_jobs), "GET", "/v1/activity/jobs", std::nullopt, 20},
      {"job detail", op([] { return get_job_detail("a b/c"); }), "GET",
       "/v1/activity/jobs/a%20b%2Fc", std::nullopt, 60},
      {"job detail dots", op([] { return get_job_detail(".."); }), "GET",
       "/v1/activity/jobs/%2E%2E", std::nullopt, 60},
      {"stop job", op([] { return stop_job("a b/c"); }), "POST", "/v1/activity/jobs/a%20b%2Fc/stop",
       std::nullopt, 60},
      {"clear calls", op(clear_calls), "DELETE", "/v1/activity/calls", std::nullopt, 60},

      {"get policy", op(get_policy), "GET", "/v1/policy", std::nullopt, 60},
      {"set policy", op([] { return set_policy(false); }), "PUT", "/v1/policy",
       R"({"allow_commands":false})", 60, R"({"allow_commands":false})"},
      {"get level", op(get_computer_level), "GET", "/v1/computer", std::nullopt, 60},
      {"set level", op([] { return set_computer_level(-3); }), "PUT", "/v1/computer",
       R"({"level":-3})", 60, R"({"level":-3})"},
      {"pause", op(pause_remote), "POST", "/v1/remote/pause", std::nullopt, 60},
      {"resume", op(resume_remote), "POST", "/v1/remote/resume", std::nullopt, 60},
      {"ensure", op(ensure_runtime), "POST", "/v1/runtime/ensure", std::nullopt, 60},
      {"repair", op(repair_runtime), "POST", "/v1/runtime/repair", std::nullopt, 120},

      {"list projects", op(list_projects), "GET", "/v1/projects", std::nullopt, 60},
      {"add project", op([] { return add_project("/home/me/项目 a"); }), "POST", "/v1/projects",
       R"({"path":"/home/me/项目 a"})", 60},
      {"remove project", op([] { return remove_project("p/1 x"); }), "POST", "/v1/projects/remove",
       R"({"id":"p/1 x"})", 60},
      {"rename project", op([] { return rename_project("p1", ""); }), "POST", "/v1/projects/rename",
       R"({"id":"p1","name":""})", 60},
      {"disable project", op([] { return set_project_enabled("p1", false); }), "POST",
       "/v1/projects/enabled", R"({"id":"p1","enabled":false})", 60},

      {"project skills", op([] { return list_project_skills("p1"); }), "POST",
       "/v1/projects/skills/list", R"({"id":"p1"})", 60},
      {"create project skill", op([] { return create_project_skill("p1", "review", "审查时"); }),
       "POST", "/v1/projects/skills/create",
       R"({"id":"p1","name":"review","description":"审查时"})", 60},
      {"open project skills", op([] { return open_project_skills("p1"); }), "POST",
       "/v1/projects/skills/open", R"({"id":"p1"})", 60},
      {"global skills", op(list_global_skills), "GET", "/v1/skills/list", std::nullopt, 30},
      {"create global skill", op([] { return create_global_skill("/s", "n", "d"); }), "POST",
       "/v1/skills/create", R"({"root":"/s","name":"n","description":"d"})", 60},
      {"install default root", op([] { return install_skill(std::nullopt, "t", "c"); }), "POST",
       "/v1/skills/install", R"({"root":null,"name":"t","content":"c"})", 60},
      {"install empty root", op([] { return install_skill("", "t", "c"); }), "POST",
       "/v1/skills/install", R"({"root":"","name":"t","content":"c"})", 60},
      {"open skill root", op([] { return open_skill_root("/s"); }), "POST", "/v1/skills/open",
       R"({"root":"/s"})", 60},
      {"set roots", op([] {
         // The roots are given out of alphabetical order so that any sorting on the way would
         // show: the body must list /b before /a.
         return set_skill_roots({"/b", "/a"});
       }),
       "PUT", "/v1/skills/roots", R"({"roots":["/b","/a"]})", 60},
      {"set no roots", op([] { return set_skill_roots({}); }), "PUT", "/v1/skills/roots",
       R"({"roots":[]})", 60},
      {"create skill", op([] {
         // Target and body both come from the caller here, so the row checks that they pass
         // through unchanged; the key x shows that no fixed set of fields is imposed.
         return create_skill("/v1/skills/create", Json{{"x", 1}});
       }),
       "POST", "/v1/skills/create", R"({"x":1})", 60},

      {"global memory", op([] { return get_memory(std::nullopt); }), "POST", "/v1/memory",
       R"({"project":null})", 60},
      {"project memory", op([] { return get_memory("p1"); }), "POST", "/v1/memory",
       R"({"project":"p1"})", 60},
      {"save memory", op([] { return save_memory("p1", "project", "notes", "r7"); }), "POST",
       "/v1/memory/save",
       R"({"project":"p1","target":"project","content":"notes","base_revision":"r7"})", 60},
      {"remove global memory", op([] { return save_memory(std::nullopt, "global", "", ""); }),
       "POST", "/v1/memory/save",
       R"({"project":null,"target":"global","content":"","base_revision":""})", 60},
      {"memory settings", op([] { return set_memory_settings(true, std::nullopt); }), "PUT",
       "/v1/memory/settings", R"({"enabled":true,"auto_inject":null})", 60},
      {"memory settings none", op([] { return set_memory_settings(std::nullopt, false); }), "PUT",
       "/v1/memory/settings", R"({"enabled":null,"auto_inject":false})", 60},
      {"open memory", op([] { return open_memory_file(std::nullopt); }), "POST", "/v1/memory/open",
       R"({"project":null})", 60},
  };
  // The array is passed as a span, which does not copy the rows; they stay alive until this call
  // has returned.
  expect_requests(rows);
}

// An empty id would leave an empty segment in the job path, so both operations that put an id
// there must fail with invalid_id on their own, without a request.
TEST(OperationRequests, EmptyJobIdIsRefusedBeforeSending) {
  ScriptedCore core;
  // A successful reply is scripted for any call, so an invalid_id code cannot have come from the
  // transport.
  core.on_any({ok_reply("{}")});
  EXPECT_EQ(get_job_detail("").error().code, "invalid_id");
  EXPECT_EQ(stop_job("").error().code, "invalid_id");
  // The error code alone would not prove that nothing went out; the empty record does, for both
  // calls at once.
  EXPECT_TRUE(core.sent().empty());
}

}  // namespace
}  // namespace api
