// Projects and skills against the development core: real folders, kept across restarts.
#include <fstream>

#include "api/memory.hpp"
#include "api/projects.hpp"
#include "api/skills.hpp"
#include "core_session.hpp"
#include "support/file_text.hpp"

namespace {

namespace fs = std::filesystem;

using test_support::file_text;

// Adds nothing to CoreSession; the type of its own gives these tests their own suite name.
class DevCoreProjects : public e2e::CoreSession {};

TEST_F(DevCoreProjects, ChangesSurviveARestart) {
  start();
  const auto kept = api::add_project(folder("work/应用").string()).value();
  // The slash at the end is on purpose: the core must store the folder without it, so
  // "…/work/other/" comes back as "…/work/other" below.
  const auto dropped = api::add_project(folder("work/other").string() + "/").value();
  EXPECT_EQ(kept.name, "应用");
  EXPECT_TRUE(kept.enabled);
  EXPECT_TRUE(kept.connected);
  EXPECT_NE(kept.id, dropped.id);
  EXPECT_EQ(dropped.path, folder("work/other").string());
  ASSERT_TRUE(api::rename_project(kept.id, "主应用").has_value());
  ASSERT_TRUE(api::set_project_enabled(kept.id, false).has_value());
  ASSERT_TRUE(api::remove_project(dropped.id).has_value());

  // The second start runs on the same home, so everything read from here on comes from what the
  // first core left on disk.
  start();
  const auto list = api::list_projects().value();
  ASSERT_EQ(list.count, 1);
  // Both flags were true right after adding. Disabling the project is expected to turn off
  // "connected" too, although its folder is still there.
  const api::Project expected{kept.id, "主应用", kept.path, false, false, 0};
  EXPECT_EQ(list.projects, std::vector<api::Project>{expected});
  EXPECT_TRUE(fs::is_directory(folder("work/other"))) << "removing a project keeps its folder";
}

TEST_F(DevCoreProjects, RefusalsNameTheProblem) {
  start();
  const auto project = api::add_project(folder("app").string()).value();
  struct Case {
    std::expected<api::Json, api::ApiError> result;
    std::string code;
    std::uint16_t status;
  };
  // add_project yields a Project on success, which the table's common result type cannot hold. The
  // value is dropped and only the error is passed on, which is enough because each row expects a
  // refusal.
  auto added = [](const std::string& path) -> std::expected<api::Json, api::ApiError> {
    auto result = api::add_project(path);
    if (!result) return std::unexpected(result.error());
    return api::Json();
  };
  // The calls run while the array is being filled, from top to bottom, against a core that already
  // knows "app". The second row spells that same folder as "app/../app", so it is a duplicate only
  // if paths are normalized before they are compared. The fourth is refused because it is
  // relative.
  const Case cases[] = {
      {added(folder("app").string()), "project_exists", 409},
      {added((home_.path() / "app" / ".." / "app").string()), "project_exists", 409},
      {added((home_.path() / "missing").string()), "invalid_folder", 400},
      {added("app"), "invalid_folder", 400},
      {api::rename_project(project.id, "  "), "invalid_name", 400},
      {api::rename_project("p404", "x"), "project_not_found", 404},
      {api::set_project_enabled("p404", true), "project_not_found", 404},
      {api::remove_project("p404"), "project_not_found", 404},
  };
  for (const auto& c : cases) {
    // Stops at the first call that succeeded, since error() may not be read from a result that
    // holds a value.
    ASSERT_FALSE(c.result.has_value()) << c.code;
    EXPECT_EQ(c.result.error().code, c.code);
    EXPECT_EQ(c.result.error().status, c.status);
  }
  // One project, as before the table: no refused add left an entry behind.
  EXPECT_EQ(api::list_projects().value().count, 1);
}

TEST_F(DevCoreProjects, FolderThatWentAwayIsNotConnected) {
  start();
  const auto path = folder("gone");
  ASSERT_TRUE(api::add_project(path.string()).has_value());
  // fs::remove deletes a directory only when it is empty, so this step also relies on add_project
  // writing nothing into the folder.
  fs::remove(path);
  const auto list = api::list_projects().value();
  ASSERT_EQ(list.projects.size(), 1u);
  // "enabled" is the stored choice and stays; "connected" follows the state of the folder at the
  // time of listing.
  EXPECT_TRUE(list.projects[0].enabled);
  EXPECT_FALSE(list.projects[0].connected);

  // Nothing written into it brings the folder back.
  const auto& id = list.projects[0].id;
  // Listing still succeeds and reports that nothing exists, while the calls after it, which need
  // the folder, fail with project_folder_missing.
  EXPECT_FALSE(api::list_project_skills(id).value().exists);
  EXPECT_EQ(api::create_project_skill(id, "x", "d").error().code, "project_folder_missing");
  EXPECT_EQ(api::open_project_skills(id).error().code, "project_folder_missing");
  EXPECT_EQ(api::save_memory(id, "project", "x", "").error().code, "project_folder_missing");
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(DevCoreProjects, ProjectSkillsLiveInTheProjectFolder) {
  start();
  const auto project = api::add_project(folder("app").string()).value();
  const auto dir = fs::path(project.path) / ".agents" / "skills";
  // Before the first skill the listing already tells where skills would go, but asking for it must
  // not create the folder.
  auto empty = api::list_project_skills(project.id).value();
  EXPECT_EQ(empty.dir, dir.string());
  EXPECT_FALSE(empty.exists);

  // The description carries a line break followed by "name: x". The break must become a space,
  // giving two spaces in a row, or the rest would stand on its own line in the front matter and
  // declare a second name.
  const auto created =
      api::create_project_skill(project.id, "review", "审查代码时\n name: x").value();
  EXPECT_EQ(created.path, (dir / "review").string());
  const auto text = file_text(dir / "review" / "SKILL.md");
  EXPECT_TRUE(text.starts_with("---\nname: review\ndescription: 审查代码时  name: x\n---\n"))
      << text;

  // A skill made by hand that declares the same name, one without SKILL.md, and a script.
  fs::create_directories(dir / "review-copy" / "scripts");
  // The stream is a temporary, so the file is closed and complete at the end of the statement,
  // before the core reads it. The name is quoted here to show that "review" with and without
  // quotes counts as the same name.
  std::ofstream(dir / "review-copy" / "SKILL.md") << "---\nname: \"review\"\n---\n";
  std::ofstream(dir / "review-copy" / "scripts" / "run.sh") << "true\n";
  fs::create_directories(dir / "broken");

  const auto listed = api::list_project_skills(project.id).value();
  EXPECT_TRUE(listed.exists);
  // The indexes below rely on the order by package: broken, review, review-copy, although "broken"
  // was made last.
  ASSERT_EQ(listed.skills.size(), 3u);
  EXPECT_EQ(listed.skills[0].package, "broken");
  EXPECT_EQ(listed.skills[0].problem, "缺少 SKILL.md");
  EXPECT_FALSE(listed.skills[0].name.has_value());
  EXPECT_EQ(listed.skills[1].package, "review");
  EXPECT_EQ(listed.skills[1].description, "审查代码时  name: x");
  // Both holders of the name are marked, not just the later one.
  EXPECT_TRUE(listed.skills[1].conflict);
  EXPECT_TRUE(listed.skills[2].conflict);
  EXPECT_EQ(listed.skills[2].scripts, 1u);

  // The first name is taken; the others would leave the skills folder, hide the skill, nest it or
  // leave it without a name. The Chinese full stop in the message shows that the refusal is a
  // written sentence and not a bare code.
  for (const char* name : {"review", "../escape", ".hidden", "a/b", ""}) {
    auto refused = api::create_project_skill(project.id, name, "d");
    ASSERT_FALSE(refused.has_value()) << name;
    EXPECT_NE(refused.error().message.find("。"), std::string::npos) << refused.error().message;
  }
  // Seen from .agents/skills, "../escape" would have landed here.
  EXPECT_FALSE(fs::exists(fs::path(project.path) / ".agents" / "escape"));
  EXPECT_TRUE(api::open_project_skills(project.id).has_value());
  EXPECT_EQ(api::list_project_skills("p404").error().code, "project_not_found");
}

TEST_F(DevCoreProjects, GlobalSkillFolders) {
  start();
  const auto default_root = home_.path() / "Halvane" / "Skills";
  // Without a root the skill goes to the default one under the home, which does not exist yet and
  // is reported as created. The text is stored as given, unlike in the create calls, which compose
  // SKILL.md from a name and a description.
  const auto first =
      api::install_skill(std::nullopt, "commit-message", "---\nname: 提交信息\n---\n");
  ASSERT_TRUE(first.has_value()) << first.error().message;
  EXPECT_EQ(first->root, default_root.string());
  EXPECT_TRUE(first->created_root);
  EXPECT_EQ(file_text(default_root / "commit-message" / "SKILL.md"), "---\nname: 提交信息\n---\n");
  // "x" has no front matter, so this skill has no name. It is still installed and counted below,
  // but must stay out of the agent hint.
  EXPECT_FALSE(api::install_skill(std::nullopt, "review", "x").value().created_root);
  // The same package again is refused instead of overwriting the first.
  EXPECT_EQ(api::install_skill(std::nullopt, "review", "x").error().code, "skill_refused");

  const auto team = folder("team-skills").string();
  // A root that does not exist is accepted as long as its path is absolute; the listing reports
  // the problem later. The order given here is the order of the roots after the restart.
  ASSERT_TRUE(api::set_skill_roots({team, default_root.string(), "/no/such/folder"}).has_value());
  ASSERT_TRUE(api::create_global_skill(team, "规范", "写代码时").has_value());
  EXPECT_EQ(api::create_global_skill("/elsewhere", "x", "d").error().code, "root_not_found");
  // The three roots found after the restart show that this refused call left the earlier list in
  // place.
  EXPECT_EQ(api::set_skill_roots({"relative"}).error().code, "invalid_folder");

  start();
  const auto global = api::list_global_skills().value();
  ASSERT_EQ(global.roots.size(), 3u);
  EXPECT_EQ(global.roots[0].path, team);
  ASSERT_EQ(global.roots[0].skills.size(), 1u);
  EXPECT_EQ(global.roots[0].skills[0].name, "规范");
  EXPECT_TRUE(global.roots[1].ok);
  EXPECT_EQ(global.roots[1].skills.size(), 2u);
  EXPECT_FALSE(global.roots[2].ok);
  EXPECT_EQ(global.roots[2].problem, "文件夹不存在");
  EXPECT_NE(global.agent_hint.find("规范：写代码时"), std::string::npos) << global.agent_hint;
  EXPECT_NE(global.agent_hint.find("提交信息"), std::string::npos);
  EXPECT_EQ(global.agent_hint.find("review"), std::string::npos) << "a skill without a name";

  EXPECT_TRUE(api::open_skill_root(team).has_value());
  // The folder has to be one of the configured roots; that it exists is not enough.
  EXPECT_EQ(api::open_skill_root("/etc").error().code, "root_not_found");
  // An empty list is a valid choice and does not bring the default root back.
  ASSERT_TRUE(api::set_skill_roots({}).has_value());
  EXPECT_TRUE(api::list_global_skills().value().roots.empty());
}

}  // namespace
