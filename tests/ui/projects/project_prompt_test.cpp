// The project prompt, gathered from the core's six replies and compared byte for byte with the
// goldens in tests/fixtures/project_prompt (stored with a final line feed that the prompt has
// not); and the prompt button, which copies it while the page lives.
#include "ui/pages/projects/project_prompt.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <fstream>
#include <sstream>

#include "projects_fixture.hpp"

namespace {

using namespace projects_test;
using halvane::ui::pages::projects::build_project_prompt;

// The golden files hold this address as text, so a change here needs the same change there.
constexpr const char* kAddress = "https://mcp.halvane.dev/d/dev_3f9a/hlv_cap_9c1e/mcp";

// Takes off exactly one final line feed, so further blank lines at the end of a golden still
// count. A missing file reads as empty and fails the check on the line feed, with its name in the
// message.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(HALVANE_SOURCE_DIR) + "/tests/fixtures/project_prompt/" + name);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  EXPECT_TRUE(s.ends_with('\n')) << name;
  if (s.ends_with('\n')) s.pop_back();
  return s;
}

// Every read answered: an address, services with and without `enabled`, commands allowed,
// level 2, two listable skills, memory on.
void answer_all(test_support::ScriptedCore& core) {
  core.ok("GET /v1/device", api::Json{{"mcp_url", kAddress}}.dump());
  // The four services differ in one point each: enabled set to true, enabled left out, enabled set
  // to false, and an empty name beside a usable id.
  core.ok("GET /v1/mcp/providers", R"([
    {"id":"github","name":"GitHub","executable":"gh","args":[],"enabled":true,"env_keys":[]},
    {"id":"fs","name":"fs","executable":"fs","args":[],"env_keys":[]},
    {"id":"off","name":"Off","executable":"x","args":[],"enabled":false,"env_keys":[]},
    {"id":"notes","name":"","executable":"n","args":[],"env_keys":[]}])");
  core.ok("GET /v1/policy", R"({"allow_commands":true})");
  core.ok("GET /v1/computer", R"({"level":2})");
  // The second skill has no description, so the golden also covers a skill that is listed without
  // one.
  core.ok("POST /v1/projects/skills/list", R"({"dir":"/w/.agents/skills","exists":true,
    "skills":[{"package":"release","name":"release","description":"发布前的检查清单","scripts":1},
              {"package":"lint","name":"lint","scripts":0}]})");
  core.ok("POST /v1/memory", R"({"enabled":true,"auto_inject":true,"max_bytes":0})");
}

class ProjectPrompt : public ProjectsFixture {};

TEST_F(ProjectPrompt, AllSixReadsAnswered) {
  answer_all(core_);
  EXPECT_EQ(build_project_prompt(project("p-7f3a", "halvane-app", "/Users/me/code/halvane-app")),
            golden("all_answered.md"));
  std::vector<std::string> routes;
  for (const auto& sent : core_.sent()) routes.push_back(sent.route());
  // The order counts as well as the set: the routes are compared in the sequence in which the core
  // received them.
  EXPECT_EQ(routes, (std::vector<std::string>{"GET /v1/device", "GET /v1/mcp/providers",
                                              "GET /v1/policy", "GET /v1/computer",
                                              "POST /v1/projects/skills/list", "POST /v1/memory"}));
  EXPECT_EQ(bodies("POST /v1/projects/skills/list"),
            std::vector<std::string>{R"({"id":"p-7f3a"})"});
  // Memory is asked for with a null project, although the prompt is built for a particular one.
  EXPECT_EQ(bodies("POST /v1/memory"), std::vector<std::string>{R"({"project":null})"});
}

TEST_F(ProjectPrompt, EveryReadFailing) {
  // Nothing is scripted, so no read gets a usable answer. The count of six shows that a failed
  // read doesn't keep the later ones from being sent.
  EXPECT_EQ(build_project_prompt(project("p2", "website", "/srv/website")),
            golden("all_failed.md"));
  EXPECT_EQ(core_.sent().size(), 6u);
}

TEST_F(ProjectPrompt, DisabledProjectWithAVerbatimPathLevelFiveAndUnusableSkills) {
  core_.ok("GET /v1/device", "{}");
  core_.ok("GET /v1/mcp/providers", "[]");
  core_.ok("GET /v1/policy", R"({"allow_commands":false})");
  core_.ok("GET /v1/computer", R"({"level":5})");
  // Each skill is unusable for its own reason: the first reports a problem, the second is in
  // conflict and the third has no name.
  core_.ok("POST /v1/projects/skills/list", R"({"skills":[
    {"package":"a","name":"a","description":"x","problem":"缺少 SKILL.md"},
    {"package":"b","name":"b","description":"y","conflict":true},
    {"package":"c","description":"z"}]})");
  core_.ok("POST /v1/memory", R"({"enabled":false})");
  // Without the C++ escapes the path is \\?\C:\work\legacy, and the prompt has to repeat it
  // unchanged. The final false makes the project a disabled one.
  EXPECT_EQ(build_project_prompt(project("p9", "legacy", "\\\\?\\C:\\work\\legacy", false)),
            golden("disabled_full.md"));
}

TEST_F(ProjectPrompt, TheButtonCopiesAndToasts) {
  serve({project("p-7f3a", "halvane-app", "/Users/me/code/halvane-app")});
  open();
  answer_all(core_);
  // A known text goes in first, so the comparison below can't pass on something left over from an
  // earlier test.
  QGuiApplication::clipboard()->setText("before");
  click(in_row(0, "proj-prompt"));
  settle();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), golden("all_answered.md"));
  EXPECT_EQ(toasts().back(),
            (ShownToast{"已复制提示词（含 MCP 地址，请勿外发）", ToastKind::Success}));
}

TEST_F(ProjectPrompt, ClosingThePageMidBuildCopiesNothing) {
  serve({project("p1", "a", "/w/a")});
  open();
  answer_all(core_);
  QGuiApplication::clipboard()->setText("before");
  click(in_row(0, "proj-prompt"));
  // The build is queued but has not run yet. Without this check the page might be deleted after
  // the copy, and the test would say nothing about closing in the middle.
  ASSERT_EQ(rt_.executor().pending(), 1u);
  delete page_.data();
  settle();
  // Shows that the build did run after the page was gone. The untouched clipboard is then due to
  // the missing page and not to a build that never started.
  EXPECT_EQ(core_.sent_to("GET /v1/device").size(), 1u) << "the build ran";
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  EXPECT_TRUE(toasts().empty());
}

}  // namespace
