#include "text/labels.hpp"

#include <gtest/gtest.h>

namespace {

using text::CallCategory;

TEST(CallKindLabel, EveryKindAndTheCatchAll) {
  using enum CallCategory;
  struct Case {
    std::string_view kind, label;
    CallCategory category;
  } cases[] = {
      {"shell", "命令", Command},   {"build", "构建", Command}, {"script", "脚本", Command},
      {"process", "进程", Command}, {"git", "Git", Command},    {"job", "任务", Command},
      {"read", "读取", File},       {"edit", "修改", File},     {"file", "文件", File},
      {"search", "搜索", Search},   {"review", "审阅", Search}, {"mcp", "MCP", Other},
      {"skill", "Skill", Other},    {"session", "会话", Other}, {"computer", "电脑", Other},
      {"Shell", "工具", Other},     {"", "工具", Other},        {"shell ", "工具", Other},
  };
  for (const auto& c : cases) {
    const auto label = text::call_kind_label(c.kind);
    EXPECT_EQ(label.label, c.label) << c.kind;
    EXPECT_EQ(label.category, c.category) << c.kind;
  }
}

TEST(JobStatusLabel, KnownStatusesAndUnknownOnesUnchanged) {
  struct Case {
    std::string_view status, label;
  } cases[] = {{"", "—"},
               {"queued", "排队中"},
               {"running", "运行中"},
               {"stop_requested", "正在终止"},
               {"stopped", "已终止"},
               {"completed", "已完成"},
               {"succeeded", "已完成"},
               {"failed", "失败"},
               {"timed_out", "超时"},
               {"cancelled", "已取消"},
               {"paused", "paused"},
               {"Running", "Running"}};
  for (const auto& c : cases) EXPECT_EQ(text::job_status_label(c.status), c.label);
}

TEST(RunPurposeLabel, KnownPurposesAndUnknownOnesUnchanged) {
  struct Case {
    std::string_view purpose, label;
  } cases[] = {{"validation", "校验"},
               {"test", "测试"},
               {"lint", "代码检查"},
               {"format", "格式化"},
               {"build", "构建"},
               {"install", "安装依赖"},
               {"generate", "生成"},
               {"operation", "操作"},
               {"diagnostic", "诊断"},
               {"deploy", "部署"},
               {"release", "发布"},
               {"other", "其他"},
               {"", ""},
               {"Test", "Test"},
               {"benchmark", "benchmark"}};
  for (const auto& c : cases) EXPECT_EQ(text::run_purpose_label(c.purpose), c.label);
}

TEST(ClientLabel, RulesInOrderThenTheFirstWord) {
  EXPECT_EQ(text::client_label(std::nullopt), std::nullopt);
  struct Case {
    std::string_view id, name;
  } cases[] = {
      {"halvane-core/0.3", "Halvane"},
      {"Ostrel-Core", "Halvane"},
      {"my halvane-core", "my"},  // only a leading core id names the core
      {"OpenAI Codex", "ChatGPT"},
      {"chatgpt-connector", "ChatGPT"},
      {"CLAUDE.ai", "Claude"},
      {"cursor-codex-bridge", "Cursor"},
      {"codex-cli 1.2", "Codex"},
      {"GitHub Copilot", "VS Code"},
      {"Visual Studio Code", "VS Code"},
      {"vscode", "VS Code"},
      {"Gemini CLI", "Gemini"},
      {"Zed Editor 0.1", "Zed"},
      {"", ""},
      {"ΣΙΓΜΑ agent", "ΣΙΓΜΑ"},  // the id itself, not lower-cased
  };
  for (const auto& c : cases) EXPECT_EQ(text::client_label(std::string(c.id)), c.name) << c.id;
}

TEST(JobTitle, SummaryOrKindLabelWithTask) {
  struct Case {
    std::optional<std::string> summary, kind;
    std::string_view title;
  } cases[] = {
      {"npm test", "run_script", "npm test"},
      {"", "run_script", "脚本任务"},
      {std::nullopt, "script", "脚本任务"},
      {std::nullopt, std::nullopt, "命令任务"},
      {std::nullopt, "", "命令任务"},
      {std::nullopt, "run_shell", "命令任务"},
      {std::nullopt, "run_process", "命令任务"},
      {std::nullopt, "deploy", "deploy任务"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::job_title(c.summary, c.kind), c.title);
}

TEST(IsAutomaticCall, BookkeepingCallsThatSucceedOrRun) {
  struct Case {
    std::string_view name, category, tool, args, state;
    bool automatic;
  } cases[] = {
      {"core's own category", "card_auto", "anything", "", "ok", true},
      {"category decides over the tool", "card", "goal_plan_sync", R"({"automatic":true})", "ok",
       false},
      {"flagged bookkeeping tool", "", "goal_plan_sync", R"({"automatic":true})", "running", true},
      {"each listed tool", "", "work_result_activity_detail", R"({"x":1,"automatic":true})", "ok",
       true},
      {"failed bookkeeping call is shown", "", "goal_plan_sync", R"({"automatic":true})", "error",
       false},
      {"automatic category but aborted", "card_auto", "x", "", "aborted", false},
      {"unlisted tool", "", "shell", R"({"automatic":true})", "ok", false},
      {"flag false", "", "work_result_state", R"({"automatic":false})", "ok", false},
      {"flag as text", "", "work_result_state", R"({"automatic":"true"})", "ok", false},
      {"flag as number", "", "work_result_state", R"({"automatic":1})", "ok", false},
      {"flag missing", "", "changes_file_diff", R"({})", "ok", false},
      {"args not an object", "", "changes_file_diff", R"([true])", "ok", false},
      {"args not JSON", "", "work_result_send_message", R"({"automatic":true)", "ok", false},
  };
  for (const auto& c : cases) {
    api::CallEvent call;
    call.category = c.category;
    call.tool = c.tool;
    call.args = c.args;
    call.state = c.state;
    EXPECT_EQ(text::is_automatic_call(call), c.automatic) << c.name;
  }
}

}  // namespace
