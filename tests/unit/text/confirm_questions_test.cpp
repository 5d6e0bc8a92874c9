/*
 * Pins the wording, button label and danger flag of the questions asked before an action is
 * carried out. Small builders create the projects, skill folders and device rows that the question
 * functions take. Most questions are compared with complete texts in one table, while device
 * deletion is compared with a body assembled from delete_device_warning, so that only the placing
 * and form of the project names are fixed there.
 */
#include "text/confirm_questions.hpp"

#include <gtest/gtest.h>

#include "text/device_texts.hpp"

namespace {

using text::Question;

// The part shared by the questions for all levels. It starts with its own blank line, so
// level_body can append it directly to the sentence that differs.
constexpr std::string_view kLevelWarning =
    "\n\n注意：\n· 没有逐次确认，AI 助手拿到权限后会直接操作\n· "
    "操作的是你正在使用的桌面，会和你手动操作互相干扰\n· "
    "屏幕上可见的内容（包括密码、聊天）都可能被 AI 助手看到\n· "
    "密码框等受保护的内容不会被读取或输入\n\n只在你信任这个 AI "
    "助手、并且人在电脑前时开启。确定开启？";

std::string level_body(std::string_view first) {
  return std::string(first) + std::string(kLevelWarning);
}

// Only the name and the number of running jobs vary, as the expected texts depend on nothing else;
// the id must not show up in them.
api::Project project(std::string name, std::int64_t active_jobs) {
  api::Project p;
  p.id = "p/1";
  p.name = std::move(name);
  p.active_jobs = active_jobs;
  return p;
}

// Gives one folder holding the asked number of blank skills, because the question mentions how
// many there are and not which.
api::GlobalSkills roots_with(std::string path, std::size_t skills) {
  api::SkillRoot root;
  root.path = std::move(path);
  root.ok = true;
  root.skills.resize(skills);
  return api::GlobalSkills{{root}, ""};
}

TEST(ConfirmQuestions, FixedAndFormattedTextsAreExact) {
  // Without a name the question has to fall back to the id. The named copy keeps the same id,
  // which shows that a name takes precedence over it.
  api::McpProvider unnamed;
  unnamed.id = "gh/tools";
  api::McpProvider named = unnamed;
  named.name = "GitHub";
  const auto two_skills = roots_with("/home/a/skills", 2);
  // The first folder of a path counts, as the removal drops every one of them.
  auto listed_twice = roots_with("/e", 0);
  listed_twice.roots.push_back(two_skills.roots[0]);
  // The copy keeps its two skills but now shares the path "/e" with the empty folder before it.
  // The short text without a count is expected, so the first match decides and the two skills are
  // not added up.
  listed_twice.roots.back().path = "/e";
  // The questions are built while the table is initialised; the loop below only compares. Three
  // running jobs add a paragraph to the text for disabling a project, and none leaves it out.
  // Level 7 expects the same text as level 3. A folder that is unknown, empty or not loaded gets
  // the short text.
  struct Case {
    const char* what;
    // Danger is false just for reconnecting and for repairing the service, so a new row has to
    // state it deliberately.
    Question got, want;
  } cases[] = {
      {"reset",
       text::reset_address_question(),
       {"重置 MCP 地址",
        "重置后，旧地址会立刻失效，你所有电脑共用新地址。已经填到网页版 AI "
        "助手里的地址都要换成新的。确定重置？",
        "重置", true}},
      {"reconnect",
       text::reconnect_device_question(),
       {"重新连接这台电脑",
        "这会刷新这台电脑的连接信息并重新连接，一般只在连不上时使用。MCP 地址不会改变。继续？",
        "重新连接", false}},
      {"mcp unnamed",
       text::mcp_delete_question(unnamed),
       {"删除 MCP 服务",
        "删除 MCP 服务「gh/tools」？\n\n配置会被删掉，只想暂时不用的话可以改为停用。", "删除",
        true}},
      {"mcp named",
       text::mcp_delete_question(named),
       {"删除 MCP 服务",
        "删除 MCP 服务「GitHub」？\n\n配置会被删掉，只想暂时不用的话可以改为停用。", "删除", true}},
      {"disable idle",
       text::project_disable_question(project("网站", 0)),
       {"停用项目",
        "停用项目「网站」？\n\n停用后，AI 助手不能再读写这个项目，也不能在里面运行命令（会提示找"
        "不到该项目）。\n\n随时可以重新启用，项目和文件都不会丢。",
        "停用", true}},
      {"disable busy",
       text::project_disable_question(project("网站", 3)),
       {"停用项目",
        "停用项目「网站」？\n\n停用后，AI 助手不能再读写这个项目，也不能在里面运行命令（会提示找"
        "不到该项目）。\n\n这个项目还有 3 个任务在运行，停用不会终止它们。\n\n随时可以重新启用，"
        "项目和文件都不会丢。",
        "停用", true}},
      {"remove project",
       text::project_remove_question("网站"),
       {"移除项目",
        "从 Halvane 移除项目「网站」？\n\nAI 助手之后不能再使用它。电脑上的文件夹和文件不会被删"
        "除，之后可以重新添加。",
        "移除", true}},
      {"memory under home",
       text::memory_delete_question("/home/alice/.halvane/MEMORY.md"),
       {"删除记忆",
        "将删除 /home/alice/.halvane/MEMORY.md。删除后 AI 助手不再看到这些内容，此操作不能撤销。",
        "删除", true}},
      {"folder with skills",
       text::skill_folder_remove_question(two_skills, "/home/a/skills"),
       {"移除文件夹",
        "不再把「/home/a/skills」作为全局 Skill 文件夹？\n\n里面的 2 个 Skill "
        "会对所有项目失效，但文件夹和文件不会被删除。",
        "移除", true}},
      {"folder unknown",
       text::skill_folder_remove_question(two_skills, "/home/a/other"),
       {"移除文件夹", "移除「/home/a/other」？文件夹和文件不会被删除。", "移除", true}},
      {"folder empty",
       text::skill_folder_remove_question(roots_with("/e", 0), "/e"),
       {"移除文件夹", "移除「/e」？文件夹和文件不会被删除。", "移除", true}},
      {"folder listed twice, empty first",
       text::skill_folder_remove_question(listed_twice, "/e"),
       {"移除文件夹", "移除「/e」？文件夹和文件不会被删除。", "移除", true}},
      {"folder, list not loaded",
       text::skill_folder_remove_question(std::nullopt, "/e"),
       {"移除文件夹", "移除「/e」？文件夹和文件不会被删除。", "移除", true}},
      {"level 1",
       text::computer_level_question(1),
       {"允许 AI 助手控制电脑",
        level_body("AI 助手将能看到这台电脑桌面上的窗口、界面元素和窗口截图。"), "开启", true}},
      {"level 2",
       text::computer_level_question(2),
       {"允许 AI 助手控制电脑",
        level_body("AI 助手将能在你正在使用的桌面上点按、输入文字、按键、切换窗口。"), "开启",
        true}},
      {"level 3",
       text::computer_level_question(3),
       {"允许 AI 助手控制电脑",
        level_body("AI 助手将能启动程序、截取整个屏幕、移动并点击鼠标、读写剪贴板。"), "开启",
        true}},
      {"level 7",
       text::computer_level_question(7),
       {"允许 AI 助手控制电脑",
        level_body("AI 助手将能启动程序、截取整个屏幕、移动并点击鼠标、读写剪贴板。"), "开启",
        true}},
      {"commands",
       text::disable_commands_question(),
       {"关闭「允许运行命令」",
        "关闭后，AI 助手不能在这台电脑上运行任何命令（编译、测试、脚本、git "
        "等），只能查看、搜索和修改项目文件。\n\n一般需要让 AI 助手运行测试和编译，确定关闭？",
        "关闭", true}},
      {"repair",
       text::repair_service_question(),
       {"修复后台服务",
        "这会修复这台电脑上 Halvane 的内部登录状态，并重启后台服务。账号、设备、MCP "
        "地址和项目文件都不会改动。只在添加项目失败，或一直提示后台服务连不上时使用。继续？",
        "修复", false}},
  };
  // These are EXPECT checks, so one wrong field hides neither the other fields nor the later
  // cases; the case name tells which row failed.
  for (const auto& c : cases) {
    EXPECT_EQ(c.got.title, c.want.title) << c.what;
    EXPECT_EQ(c.got.body, c.want.body) << c.what;
    EXPECT_EQ(c.got.label, c.want.label) << c.what;
    EXPECT_EQ(c.got.danger, c.want.danger) << c.what;
  }
}

// The number of listed projects and the reported total are set apart, because the two may disagree
// or the total may be absent.
api::DeviceItem device_row(std::size_t listed, std::optional<std::int64_t> total) {
  api::DeviceItem row;
  row.id = "a b/c";
  row.name = "旧电脑";
  // Counting from 1 makes the names 项目1, 项目2 and so on, as the expected paragraphs spell them.
  for (std::size_t i = 1; i <= listed; ++i) {
    row.projects.push_back({"p" + std::to_string(i), "项目" + std::to_string(i)});
  }
  row.projects_total = total;
  return row;
}

// The warning's own text is the device-text module's; the question adds the project names as a
// paragraph of their own just before the closing question.
TEST(ConfirmQuestions, DeviceDeletionNamesTheProjectsBeforeTheClosingQuestion) {
  // The total is mentioned only when it exceeds the names listed: 7 against 2 adds "等 7 个", while
  // -1 against 2 and 1 against 3 are ignored. With no projects the whole paragraph disappears,
  // including its blank line.
  struct Case {
    api::DeviceItem row;
    std::string names;
  } cases[] = {
      {device_row(2, std::nullopt), "\n\n将移除的项目:项目1、项目2。"},
      {device_row(2, 7), "\n\n将移除的项目:项目1、项目2 等 7 个。"},
      {device_row(2, -1), "\n\n将移除的项目:项目1、项目2。"},
      {device_row(3, 1), "\n\n将移除的项目:项目1、项目2、项目3。"},
      {device_row(0, std::nullopt), ""},
  };
  for (const auto& c : cases) {
    for (const bool address_kept : {false, true}) {
      // Takes the same name, counts and address flag as the question below, so the two bodies may
      // differ only by the project names.
      const std::string warning =
          text::delete_device_warning("旧电脑", false, false, 1, 3, address_kept);
      // Guards the cut that follows: without this ending, the subtraction would remove unrelated
      // text.
      ASSERT_TRUE(warning.ends_with("\n\n确定删除？"));
      // Both sizes are in bytes and the ending has just been matched, so the cut cannot split a
      // multi-byte character.
      const std::string lead =
          warning.substr(0, warning.size() - std::string("\n\n确定删除？").size());
      const Question q = text::device_delete_question(c.row, 1, 3, address_kept);
      EXPECT_EQ(q.body, lead + c.names + "\n\n确定删除？") << c.names;
      EXPECT_EQ(q.title, "删除设备");
      EXPECT_EQ(q.label, "删除");
      EXPECT_TRUE(q.danger);
    }
  }
}

TEST(ConfirmQuestions, StoppingAJobNamesItsProjectOnlyWhenItHasOne) {
  // Without a project name the whole phrase about the project goes, so no empty pair of brackets
  // is left behind.
  EXPECT_EQ(text::stop_job_question("web-shop").body,
            "确定要终止「web-shop」里正在运行的这个任务吗？\n已经产生的改动不会回滚。");
  EXPECT_EQ(text::stop_job_question("").body,
            "确定要终止正在运行的这个任务吗？\n已经产生的改动不会回滚。");
}

}  // namespace
