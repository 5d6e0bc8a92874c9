// What each confirmed action sends, against the development core, for records whose ids hold a
// space and a "/": the path as sent, the body, and that the core changed exactly that record.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

#include "account_session.hpp"
#include "api/activity.hpp"
#include "api/devices.hpp"
#include "api/mcp.hpp"
#include "api/memory.hpp"
#include "api/permissions.hpp"
#include "api/projects.hpp"
#include "api/remote_access.hpp"
#include "api/request.hpp"
#include "api/skills.hpp"
#include "ui/state/confirmed_outcomes.hpp"

namespace {

using api::Json;

// Sent as "a%20b%2Fc". If the "/" were treated as a separator, the pieces "a b" and "c" would be
// left, which is why records with those ids stand beside it.
constexpr const char* kOddId = "a b/c";

// Looks at both ends of an action: the request as the core recorded it, and the core's data as
// read back through the API.
class ConfirmedRequests : public e2e::AccountSession {
 protected:
  // Reads the whole record again on each call, so a request made just before is included. A
  // missing file gives an empty list.
  std::vector<Json> sent() const {
    std::vector<Json> lines;
    std::ifstream record(data_dir_ / "devcore-requests.jsonl");
    for (std::string line; std::getline(record, line);) lines.push_back(Json::parse(line));
    return lines;
  }
  // The latest request to `path` carried `body`.
  void expect_sent(const std::string& method, const std::string& path, const Json& body) const {
    const auto lines = sent();
    // Searches from the newest line because a path can repeat, as "/v1/memory/save" does below.
    // Method and path pick the line and the body is compared afterwards, so a wrong body is
    // reported as a difference and not as "not sent".
    for (const auto& line : std::views::reverse(lines)) {
      if (line["method"] == method && line["path"] == path) {
        EXPECT_EQ(line["body"], body) << method << " " << path;
        return;
      }
    }
    // Not fatal, so the remaining actions are still checked.
    ADD_FAILURE() << "not sent: " << method << " " << path;
  }

  // Two computers, an MCP service, a project and a running job, each with an odd id beside
  // neighbours whose ids are its pieces.
  void add_odd_records() {
    const auto folder_a = folder("site"), folder_b = folder("shop");
    ASSERT_TRUE(api::add_project(folder_a.string()));
    ASSERT_TRUE(api::add_project(folder_b.string()));
    // An MCP service takes its id through the API. The devices, projects and jobs get their odd
    // ids by editing the state file below.
    for (const char* id : {kOddId, "a b"}) {
      api::McpProvider service;
      service.id = id;
      service.executable = "/bin/true";
      ASSERT_TRUE(api::save_mcp_provider(service, true, std::nullopt));
    }
    // edit_state stops the core, rewrites the file and starts the core again, so the projects and
    // services saved above must already be in that file.
    edit_state([](Json& document) {
      auto& account = document["accounts"][kEmail];
      for (const char* id : {kOddId, "a b", "c"}) {
        account["devices"].push_back({{"id", id},
                                      {"name", std::string("电脑 ") + id},
                                      {"created_at", "2026-01-01T00:00:00Z"}});
      }
      // Both entries have to exist before they are renamed, which the two add_project calls see
      // to.
      document["projects"]["items"][0]["id"] = kOddId;
      document["projects"]["items"][1]["id"] = "a b";
      // The two jobs share a project and a status, so the summary is what shows which of them a
      // reply describes.
      document["activity"]["jobs"].push_back(
          {{"job_id", kOddId}, {"status", "running"}, {"project", "a b"}, {"summary", "构建"}});
      document["activity"]["jobs"].push_back(
          {{"job_id", "a b"}, {"status", "running"}, {"project", "a b"}, {"summary", "测试"}});
    });
  }
};

std::vector<std::string> device_ids() {
  std::vector<std::string> ids;
  // Kept in a local variable: before C++23, looping directly over the value of a temporary result
  // would read a destroyed list.
  const auto devices = api::list_devices().value();
  for (const auto& d : devices) ids.push_back(d.id);
  return ids;
}

// The order matters: bring_online signs up the account that add_odd_records edits, and later steps
// reuse what earlier ones left, such as the disabled project and the saved note.
TEST_F(ConfirmedRequests, EachActionSendsItsRequestAndTheCoreChangesThatRecord) {
  start();
  bring_online();
  add_odd_records();
  // Fetched before the address is rotated, so that the old address is there to compare with near
  // the end.
  const auto here = api::get_device().value();

  // Computers: the odd one goes, its neighbours and this computer stay.
  ASSERT_TRUE(api::delete_device(kOddId));
  expect_sent("DELETE", "/v1/devices/a%20b%2Fc", nullptr);
  const auto devices = device_ids();
  EXPECT_EQ(std::count(devices.begin(), devices.end(), kOddId), 0);
  EXPECT_EQ(std::count(devices.begin(), devices.end(), "a b"), 1);
  EXPECT_EQ(std::count(devices.begin(), devices.end(), "c"), 1);
  // A repeated delete must find nothing. Any other answer would mean that the record survived or
  // that the id reached a neighbour.
  EXPECT_EQ(api::delete_device(kOddId).error().status, 404) << "deleted twice";

  ASSERT_TRUE(api::delete_mcp_provider(kOddId));
  expect_sent("DELETE", "/v1/mcp/providers/a%20b%2Fc", nullptr);
  const auto services = api::list_mcp_providers().value();
  // Fatal, because the next line reads the first element.
  ASSERT_EQ(services.size(), 1u);
  EXPECT_EQ(services[0].id, "a b");

  // The core ended both jobs when it restarted; the detail still names the right one.
  const auto job = api::get_job_detail(kOddId).value();
  expect_sent("GET", "/v1/activity/jobs/a%20b%2Fc", nullptr);
  EXPECT_EQ(job.job_id, kOddId);
  EXPECT_EQ(job.summary, "构建");
  // The job is no longer running, so the stop is refused. The request is recorded all the same,
  // and its path is checked next.
  EXPECT_EQ(api::stop_job(kOddId).error().code, "job_finished");
  expect_sent("POST", "/v1/activity/jobs/a%20b%2Fc/stop", nullptr);

  ASSERT_TRUE(api::set_project_enabled(kOddId, false));
  expect_sent("POST", "/v1/projects/enabled", {{"id", kOddId}, {"enabled", false}});
  // The base revision is empty because this project has no note yet. The save after it has to name
  // the revision read back in between.
  ASSERT_TRUE(api::save_memory(kOddId, api::kMemoryTargetProject, "笔记", ""));
  const auto memory = api::get_memory(kOddId).value();
  ASSERT_TRUE(memory.shared && memory.shared->exists);
  // Saving empty content removes the note, which the get_memory check below confirms.
  ASSERT_TRUE(api::save_memory(kOddId, api::kMemoryTargetProject, "", memory.shared->revision));
  expect_sent("POST", "/v1/memory/save",
              {{"project", kOddId},
               {"target", "project"},
               {"content", ""},
               {"base_revision", memory.shared->revision}});
  EXPECT_FALSE(api::get_memory(kOddId).value().shared->exists);
  ASSERT_TRUE(api::remove_project(kOddId));
  expect_sent("POST", "/v1/projects/remove", {{"id", kOddId}});
  const auto projects = api::list_projects().value().projects;
  ASSERT_EQ(projects.size(), 1u);
  EXPECT_EQ(projects[0].id, "a b");
  // The odd project was disabled earlier; its neighbour must not have been.
  EXPECT_TRUE(projects[0].enabled);

  // These names hold a space and a "/" as well, but they travel in a JSON body, so they are
  // expected back without percent-encoding.
  const auto kept_root = folder("skills keep").string();
  const auto gone_root = folder("skills/gone").string();
  ASSERT_TRUE(api::set_skill_roots({kept_root, gone_root}));
  // The call replaces the whole list, so a root is removed by sending the list without it.
  ASSERT_TRUE(api::set_skill_roots({kept_root}));
  expect_sent("PUT", "/v1/skills/roots", {{"roots", {kept_root}}});
  const auto roots = api::list_global_skills().value().roots;
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0].path, kept_root);

  EXPECT_EQ(api::set_computer_level(3).value(), 3);
  expect_sent("PUT", "/v1/computer", {{"level", 3}});
  EXPECT_EQ(api::set_policy(false).value(), false);
  expect_sent("PUT", "/v1/policy", {{"allow_commands", false}});
  ASSERT_TRUE(api::repair_runtime());
  expect_sent("POST", "/v1/runtime/repair", nullptr);

  const auto rotated = api::rotate_device_address().value();
  expect_sent("POST", "/v1/device/rotate", nullptr);
  // If no address was known before, this compares with "", so the new address must at least not be
  // empty.
  EXPECT_NE(rotated.mcp_url, here.mcp_url.value_or(""));
  ASSERT_TRUE(api::register_device(halvane::ui::state::kReconnectName));
  // The name is spelled out rather than taken from kReconnectName, so a change to that constant
  // fails here.
  expect_sent("POST", "/v1/device/register", {{"name", "我的电脑"}});
}

// A second encoding is kept: "%252F" is an id holding "%2F", not one holding "/"; a raw "/"
// still separates the path's parts.
TEST_F(ConfirmedRequests, CapturedIdsAreDecodedOnce) {
  start();
  bring_online();
  // Decoding twice would turn the first id into the second, so having both shows whether the core
  // keeps them apart.
  for (const char* id : {"x%2Fy", "x/y"}) {
    api::McpProvider service;
    service.id = id;
    service.executable = "/bin/true";
    ASSERT_TRUE(api::save_mcp_provider(service, true, std::nullopt));
  }
  // A route with the wrong method, or none at all, is the core's "no such endpoint".
  for (const auto& [method, path] :
       {std::pair{"PUT", "/v1/mcp/providers/x%2Fy"},
        std::pair{"GET", "/v1/mcp/providers/x/y/tools"}, std::pair{"GET", "/v1/nowhere"}}) {
    const auto reply = api::request_json(method, path);
    ASSERT_FALSE(reply) << method << " " << path;
    EXPECT_EQ(reply.error().status, 404) << method << " " << path;
    // The code is checked along with the status because 404 is also the answer for a record that
    // does not exist, as with the device deleted twice above.
    EXPECT_EQ(reply.error().code, "not_found") << method << " " << path;
  }
  ASSERT_TRUE(api::delete_mcp_provider("x%2Fy"));
  // The "%" itself is encoded as "%25", so "x%2Fy" travels as "x%252Fy". One decoding gives the id
  // back; a second would give "x/y" and delete the other service.
  expect_sent("DELETE", "/v1/mcp/providers/x%252Fy", nullptr);
  const auto services = api::list_mcp_providers().value();
  ASSERT_EQ(services.size(), 1u);
  EXPECT_EQ(services[0].id, "x/y");
}

}  // namespace
