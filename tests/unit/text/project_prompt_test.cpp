// The conditional parts of the project prompt; whole texts are compared in the UI tests'
// goldens, where the core's replies are gathered as well.
#include "text/project_prompt.hpp"

#include <gtest/gtest.h>

namespace {

text::PromptInputs inputs() {
  text::PromptInputs in;
  in.project = {"p1", "app", "/srv/app", true, true, 0};
  return in;
}

bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
}

api::McpProvider service(std::string id, std::string name, std::optional<bool> enabled) {
  api::McpProvider p;
  p.id = std::move(id);
  p.name = std::move(name);
  p.enabled = enabled;
  return p;
}

api::ProjectSkill skill(std::optional<std::string> name, std::optional<std::string> description,
                        std::optional<std::string> problem, bool conflict) {
  api::ProjectSkill s;
  s.name = std::move(name);
  s.description = std::move(description);
  s.problem = std::move(problem);
  s.conflict = conflict;
  return s;
}

TEST(ProjectPrompt, ServicesAreListedByIdWithADifferentNameOnly) {
  auto in = inputs();
  in.providers = {service("gh", "GitHub", true), service("same", "same", std::nullopt),
                  service("blank", "", std::nullopt), service("off", "Off", false)};
  const std::string text = text::render_project_prompt(in);
  EXPECT_TRUE(has_line(text, "- `gh`(GitHub)"));
  EXPECT_TRUE(has_line(text, "- `same`"));
  EXPECT_TRUE(has_line(text, "- `blank`"));
  EXPECT_EQ(text.find("`off`"), std::string::npos);

  in.providers = {service("off", "Off", false)};
  EXPECT_EQ(text::render_project_prompt(in).find("## 已启用的 MCP 服务"), std::string::npos)
      << "no heading and no empty line without an enabled service";
}

TEST(ProjectPrompt, OnlyNamedSkillsWithoutProblemOrConflictAreListed) {
  auto in = inputs();
  in.skills = {skill("ok", std::nullopt, std::nullopt, false),
               skill(std::nullopt, "d", std::nullopt, false),
               skill("bad", "d", "缺少 SKILL.md", false), skill("twin", "d", std::nullopt, true)};
  const std::string text = text::render_project_prompt(in);
  EXPECT_TRUE(has_line(text, "## 本项目的 Skill"));
  EXPECT_TRUE(has_line(text, "- `ok`:")) << "no description: nothing after the colon";
  EXPECT_EQ(text.find("`bad`"), std::string::npos);
  EXPECT_EQ(text.find("`twin`"), std::string::npos);

  in.skills = std::vector<api::ProjectSkill>{};
  EXPECT_TRUE(has_line(text::render_project_prompt(in), "## Skill"));
}

TEST(ProjectPrompt, ComputerUseFollowsTheLevelTable) {
  struct Case {
    std::int64_t level;
    const char* sentence;
  };
  const Case cases[] = {
      {-1, nullptr},
      {0, nullptr},
      {1, "可以观察这台电脑的桌面：列窗口、读界面元素、截取窗口图像。"},
      {3, "可以完整控制桌面：启动程序、整屏截图、鼠标点击、读写剪贴板。"},
      {5, "可以完整控制桌面：启动程序、整屏截图、鼠标点击、读写剪贴板。"},
  };
  for (const Case& c : cases) {
    auto in = inputs();
    in.computer_level = c.level;
    const std::string text = text::render_project_prompt(in);
    EXPECT_EQ(has_line(text, "## 控制电脑（Computer Use）"), c.sentence != nullptr) << c.level;
    if (c.sentence) {
      EXPECT_TRUE(has_line(text, c.sentence)) << c.level;
    }
  }
}

TEST(ProjectPrompt, PathsAndAddresses) {
  auto in = inputs();
  in.project.path = "\\\\?";
  EXPECT_TRUE(has_line(text::render_project_prompt(in), "- 本机路径：\\\\?")) << "under four bytes";
  in.project.path = "\\\\?\\UNC\\srv\\share";
  EXPECT_TRUE(has_line(text::render_project_prompt(in), "- 本机路径：UNC\\srv\\share"));

  in.mcp_url = "";
  const std::string text = text::render_project_prompt(in);
  EXPECT_TRUE(has_line(text, "``")) << "an empty address is still an address";
  EXPECT_TRUE(has_line(text, "URL = \"\""));
  EXPECT_NE(text.back(), '\n');
}

}  // namespace
