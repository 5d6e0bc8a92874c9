/*
 * Translates the machine words of calls, jobs and clients into display labels through small
 * constant tables searched from the top. What happens to an unknown word differs by function: some
 * show the word itself, call_kind_label gives a generic label, and client_label gives the start of
 * the id. job_title builds on job_kind_label. is_automatic_call stands apart and classifies a call
 * from its state, category, tool and arguments.
 */
#include "text/labels.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "api/json.hpp"
#include "base/unicode.hpp"

namespace text {
namespace {

using Row = std::pair<std::string_view, std::string_view>;

// A word without a row is returned unchanged, so a new machine word from the core still shows up
// as readable text.
template <std::size_t N>
std::string label_or_word(const std::array<Row, N>& rows, std::string_view word) {
  const auto it =
      std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.first == word; });
  return std::string(it == rows.end() ? word : it->second);
}

}  // namespace

// The returned label is a view of a string literal, so it stays valid after the call.
CallKindLabel call_kind_label(std::string_view kind) {
  using enum CallCategory;
  static constexpr std::array<std::pair<std::string_view, CallKindLabel>, 15> kRows{{
      {"shell", {"命令", Command}},
      {"build", {"构建", Command}},
      {"script", {"脚本", Command}},
      {"process", {"进程", Command}},
      {"git", {"Git", Command}},
      {"job", {"任务", Command}},
      {"read", {"读取", File}},
      {"edit", {"修改", File}},
      {"file", {"文件", File}},
      {"search", {"搜索", Search}},
      {"review", {"审阅", Search}},
      {"mcp", {"MCP", Other}},
      {"skill", {"Skill", Other}},
      {"session", {"会话", Other}},
      {"computer", {"电脑", Other}},
  }};
  for (const auto& [word, label] : kRows) {
    if (word == kind) return label;
  }
  // An unknown kind gets this generic label instead of its own word, with the category Other.
  return {"工具", Other};
}

std::string job_status_label(std::string_view status) {
  using enum api::JobStatus;
  switch (api::job_status_of(status)) {
    case Queued:
      return "排队中";
    case Running:
      return "运行中";
    case StopRequested:
      return "正在终止";
    case Stopped:
      return "已终止";
    // Two different machine states share one label, so the label cannot be mapped back to the
    // state.
    case Completed:
    case Succeeded:
      return "已完成";
    case Failed:
      return "失败";
    case TimedOut:
      return "超时";
    case Cancelled:
      return "已取消";
    // Leaves the switch for the fallback below, which shows an unrecognised status as received and
    // an empty one as a dash.
    case Other:
      break;
  }
  return status.empty() ? "—" : std::string(status);
}

std::string run_purpose_label(std::string_view purpose) {
  static constexpr std::array<Row, 12> kRows{{{"validation", "校验"},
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
                                              {"other", "其他"}}};
  return label_or_word(kRows, purpose);
}

std::optional<std::string> client_label(const std::optional<std::string>& id) {
  if (!id) return std::nullopt;
  // The lower-case copy serves matching only; the fallback at the end cuts the original id and so
  // keeps its capitals.
  const std::string l = lower_case(*id);
  // Tested by prefix and before the table, so these ids are labelled Halvane even if a client name
  // appears later in them.
  if (l.starts_with("halvane-core") || l.starts_with("ostrel-core")) return "Halvane";
  // Order matters: an id naming both "openai" and "codex" is ChatGPT's.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kRows{{
      {"openai", "ChatGPT"},
      {"chatgpt", "ChatGPT"},
      {"claude", "Claude"},
      {"cursor", "Cursor"},
      {"codex", "Codex"},
      {"copilot", "VS Code"},
      {"vscode", "VS Code"},
      {"visual studio", "VS Code"},
      {"gemini", "Gemini"},
  }};
  for (const auto& [part, name] : kRows) {
    // Matches anywhere in the id, not just at its start, so the first row found in it decides.
    if (l.contains(part)) return std::string(name);
  }
  // Keeps the part before the first space: "Foo/1.2 (mac)" gives "Foo/1.2". Without a space the
  // whole id is returned, and an empty id gives an empty label, not none.
  return id->substr(0, id->find(' '));
}

std::string job_kind_label(const std::optional<std::string>& kind) {
  static constexpr std::array<Row, 7> kRows{{{"", "命令"},
                                             {"shell", "命令"},
                                             {"run_shell", "命令"},
                                             {"process", "命令"},
                                             {"run_process", "命令"},
                                             {"script", "脚本"},
                                             {"run_script", "脚本"}}};
  // An absent kind is looked up as the empty word, which has its own row, so it reads as a
  // command.
  return label_or_word(kRows, kind.value_or(""));
}

std::string job_title(const std::optional<std::string>& summary,
                      const std::optional<std::string>& kind) {
  if (summary && !summary->empty()) return *summary;
  // Reached for an absent or empty summary; the kind "run_script" gives "脚本任务".
  return job_kind_label(kind) + "任务";
}

bool is_automatic_call(const api::CallEvent& call) {
  const api::CallState state = api::call_state_of(call);
  // A call in another state, such as a failed one, is never counted as automatic, so it stays
  // visible.
  if (state != api::CallState::Ok && state != api::CallState::Running) return false;
  // A category, when present, settles the question; the tool names and arguments below are
  // consulted only for calls without one.
  if (!call.category.empty()) return api::call_is_card_auto(call);
  static constexpr std::array<std::string_view, 5> kBookkeepingTools{
      "goal_plan_sync", "work_result_state", "changes_file_diff", "work_result_send_message",
      "work_result_activity_detail"};
  // The tool name alone is not enough: a listed tool must also carry the automatic flag in its
  // arguments.
  if (std::find(kBookkeepingTools.begin(), kBookkeepingTools.end(), call.tool) ==
      kBookkeepingTools.end()) {
    return false;
  }
  const auto args = api::parse_json(call.args);
  if (!args.is_object()) return false;
  const auto automatic = args.find("automatic");
  // Only a JSON true counts. An absent key, the string "true" or the number 1 gives false.
  return automatic != args.end() && automatic->is_boolean() && automatic->get<bool>();
}

}  // namespace text
