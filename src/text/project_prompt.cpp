/*
 * Builds the prompt section by section: each helper appends lines to one shared vector, and
 * render_project_prompt joins them once at the end. The order of its calls is the order of the
 * sections, and the helpers before the last one close with an empty line so that the next heading
 * stands apart. Services, memory and computer control vanish when they do not apply, while
 * address, tools and skills switch to a fallback text. The two collect functions filter by
 * pointer, so the inputs must outlive the rendering.
 */
#include "text/project_prompt.hpp"

#include <string_view>

#include "text/computer_level.hpp"
#include "text/joined.hpp"

namespace text {
namespace {

using Lines = std::vector<std::string>;

// The extended-length prefix of a Windows path: "\\?\".
constexpr std::string_view kVerbatimPrefix = "\\\\?\\";

// "\\?\C:\work" is shown as "C:\work"; a path without the prefix passes through unchanged.
std::string shown_path(std::string_view path) {
  if (path.starts_with(kVerbatimPrefix)) path.remove_prefix(kVerbatimPrefix.size());
  return std::string(path);
}

void add_project_info(Lines& out, const api::Project& project) {
  out.push_back("# 远程开发环境：项目「" + project.name + "」");
  out.emplace_back();
  out.emplace_back("你可以通过 MCP 远程操作我电脑上的这个项目（读写文件、搜索、运行命令）。");
  out.emplace_back();
  out.emplace_back("## 项目信息");
  out.push_back("- 项目名称：" + project.name);
  out.push_back("- 项目 ID：`" + project.id + "`（所有带 `project` 参数的工具都填这个完整 ID）");
  out.push_back("- 本机路径：" + shown_path(project.path));
  // A disabled project still gets the whole prompt; this line only warns the assistant that its
  // calls will not work for now.
  if (!project.enabled) out.emplace_back("- 注意：这个项目目前被我停用了，你暂时无法操作它。");
  out.emplace_back();
}

// Writes the address twice, once as inline code for a reader and once as the URL constant of a
// Python sample. The sample is meant to be run as it stands, so the quotes and the four-space
// indents inside the literals are part of the program. Because the address carries the access
// credential, the section ends with a warning against publishing it.
void add_script(Lines& out, const std::string& url, const std::string& project_id) {
  out.push_back("`" + url + "`");
  out.emplace_back();
  out.emplace_back("如果你的环境里已经配置了这个 MCP 连接器，直接用工具即可。");
  out.emplace_back(
      "如果没有连接器，但你有代码沙箱，可以用脚本直接访问上面的地址（Streamable HTTP + "
      "JSON-RPC）：");
  out.emplace_back();
  out.emplace_back("```python");
  out.emplace_back("import requests");
  out.push_back("URL = \"" + url + "\"");
  out.emplace_back(
      R"(H = {"Accept": "application/json, text/event-stream", "Content-Type": "application/json"})");
  out.emplace_back();
  out.emplace_back("def rpc(method, params=None, id=1, sid=None):");
  // The session header is added only once an ID is known: the initialize call runs without one,
  // and the later tool calls pass the ID taken from its response.
  out.emplace_back(R"(    h = dict(H, **({"Mcp-Session-Id": sid} if sid else {})))");
  out.emplace_back(R"(    body = {"jsonrpc": "2.0", "method": method, "id": id})");
  out.emplace_back(R"(    if params is not None: body["params"] = params)");
  out.emplace_back("    return requests.post(URL, json=body, headers=h, timeout=120)");
  out.emplace_back();
  out.emplace_back(
      R"(r = rpc("initialize", {"protocolVersion": "2025-06-18", "capabilities": {}, "clientInfo": {"name": "agent", "version": "1"}}))");
  out.emplace_back(R"(sid = r.headers.get("Mcp-Session-Id"))");
  // Posted directly instead of through rpc(), which puts an id into every body; a JSON-RPC
  // notification must not have one.
  out.emplace_back(
      R"(requests.post(URL, json={"jsonrpc": "2.0", "method": "notifications/initialized"}, headers=dict(H, **{"Mcp-Session-Id": sid} if sid else {})))");
  out.emplace_back();
  out.emplace_back("def call(tool, args):");
  out.emplace_back(
      R"(    return rpc("tools/call", {"name": tool, "arguments": args}, id=2, sid=sid).json())");
  out.emplace_back();
  // The raw string is split around the project ID: for "p1" the line begins
  // print(call("run_shell", {"project": "p1", "command": "echo hello".
  out.push_back(R"(print(call("run_shell", {"project": ")" + project_id +
                R"(", "command": "echo hello", "timeout_secs": 30, "purpose": "diagnostic"})))");
  out.emplace_back("```");
  out.emplace_back();
  out.emplace_back("这个地址包含访问凭据，不要写进任何会公开的地方（代码仓库、日志、回复）。");
}

void add_address(Lines& out, const PromptInputs& in) {
  out.emplace_back("## MCP 地址");
  // Tests whether an address is present, not whether it has text, so an empty one still produces
  // the script.
  if (in.mcp_url) {
    add_script(out, *in.mcp_url, in.project.id);
  } else {
    out.emplace_back("（本机没有保存地址，请使用你已配置的 MCP 连接器。）");
  }
  out.emplace_back();
}

void add_tools(Lines& out, bool commands_allowed) {
  out.emplace_back("## 常用工具");
  out.emplace_back("- `list_projects`：列出项目。");
  out.emplace_back(
      "- `read_files`：读文件，参数 `{project, items:[{path, start_line?, limit?}]}`。");
  out.emplace_back(
      "- `edit_project_files`：修改文件；修改前先用 `read_files` 读取，并带上读取时的 "
      "revision。");
  // With commands off, this list names none of the command tools and says so outright, so that the
  // assistant does not plan a build, test or git step it cannot run.
  if (commands_allowed) {
    out.emplace_back(
        "- `run_shell`：运行命令，参数 `{project, command, timeout_secs, purpose}`，purpose 取 "
        "validation|test|build|format|release|diagnostic|operation|other。");
    out.emplace_back("- `run_process`：直接运行可执行文件，参数 `{project, executable, args[]}`。");
    out.emplace_back("- 耗时较长的命令会转入后台任务，用 `observe_jobs` 查看输出，不要重复提交。");
  } else {
    out.emplace_back(
        "- 运行命令：我已关闭，当前不能运行任何命令（编译、测试、git 都不行），只能读和改文件。");
  }
  out.emplace_back("- 其他不直接列出的工具用 `call_runtime_tool{tool, arguments}` 调用。");
  out.emplace_back();
}

void add_services(Lines& out, const std::vector<api::McpProvider>& providers) {
  const auto enabled = enabled_providers_collect(providers);
  // Returns before the heading is written, so that no empty section appears when every service is
  // off.
  if (enabled.empty()) return;
  out.emplace_back("## 已启用的 MCP 服务");
  out.emplace_back(
      "通过 `mcp_tool` 使用：先 `action=list` 看服务，再 `action=describe` 看工具，最后 "
      "`action=call`。");
  for (const api::McpProvider* service : enabled) {
    // The name is added only when it tells more than the ID: ID "git" with name "Git" gives
    // "`git`(Git)", while an empty or identical name gives "`git`" alone.
    const bool named = !service->name.empty() && service->name != service->id;
    out.push_back("- `" + service->id + "`" + (named ? "(" + service->name + ")" : ""));
  }
  out.emplace_back();
}

void add_memory(Lines& out) {
  out.emplace_back("## 项目记忆");
  out.emplace_back(
      "- 你在这个对话里第一次操作本项目时，工具结果末尾会附带「项目记忆」（项目背景、约定、当前进"
      "度、踩坑记录），先读它再动手；没看到可以用 `project_memory{action: \"read\", project}` "
      "读取。");
  out.emplace_back(
      "- 完成阶段性工作、做出关键决策、踩到坑，或我提出新的长期约定时，用 "
      "`project_memory{action: \"note\", project, section, content}` 记一条；需要整理时先 "
      "`read` 再带 `base_revision` 整份 `update`。");
  out.emplace_back(
      "- 记忆会提供给之后连接的任何 AI，共享部分还会提交进 git：只写长期有用的事实，不要写密钥、"
      "令牌或 MCP 地址。");
  out.emplace_back();
}

void add_skills(Lines& out, const std::optional<std::vector<api::ProjectSkill>>& skills) {
  // A failed read and a list without a loadable skill end alike, in the general hint about where
  // skills are kept. The pointers refer to elements of `skills`, not to copies.
  const auto listed =
      skills ? prompt_skills_collect(*skills) : std::vector<const api::ProjectSkill*>{};
  if (listed.empty()) {
    out.emplace_back("## Skill");
    out.emplace_back(
        "本项目的专属说明放在项目的 `.agents/skills/<名称>/SKILL.md`，可用 `skill_load{project, "
        "name}` 读取。");
  } else {
    out.emplace_back("## 本项目的 Skill");
    out.emplace_back("用 `skill_load{project, name}` 按名字读取，开始工作前先读相关的：");
    for (const api::ProjectSkill* skill : listed) {
      // The name can be dereferenced because prompt_skills_collect keeps only skills that have
      // one; a missing description leaves the line ending at the colon.
      out.push_back("- `" + *skill->name + "`:" + skill->description.value_or(""));
    }
  }
  out.emplace_back();
}

void add_computer_use(Lines& out, std::int64_t level) {
  const auto summary = computer_level_texts(level).prompt_summary;
  // The section needs both a positive level and a summary for it, so a level without a summary
  // adds nothing, not even the heading.
  if (level <= 0 || !summary) return;
  out.emplace_back("## 控制电脑（Computer Use）");
  out.emplace_back(*summary);
  out.emplace_back(
      "用 `call_runtime_tool{tool: \"computer_observe\" 或 \"computer_control\", "
      "arguments:{action, client_id: \"ostrel\", ...}}` 调用。");
  out.emplace_back(
      "先 `computer_observe` 观察，每次操作前重新观察拿到最新的窗口/元素 ID（ID "
      "会过期）；它操作的是我正在使用的桌面，请避免在我操作时打断，涉及输入或点击前先告诉我。");
  out.emplace_back();
}

void add_rules(Lines& out) {
  out.emplace_back("## 约定");
  out.emplace_back("- 只在这个项目目录内工作，不要读取或修改目录外的文件。");
  out.emplace_back("- 做有风险的改动（删除、覆盖、强制推送）前先说明并等我确认。");
  out.emplace_back("- 工具返回 `unknown_project` 表示项目被停用或 ID 写错了，不要反复重试。");
}

}  // namespace

// The pointers refer to elements of the argument: they dangle once that vector is destroyed or
// reallocated, so do not pass a temporary and keep the result.
std::vector<const api::McpProvider*> enabled_providers_collect(
    const std::vector<api::McpProvider>& providers) {
  std::vector<const api::McpProvider*> out;
  for (const api::McpProvider& p : providers) {
    if (p.enabled.value_or(true)) out.push_back(&p);
  }
  return out;
}

std::vector<const api::ProjectSkill*> prompt_skills_collect(
    const std::vector<api::ProjectSkill>& skills) {
  std::vector<const api::ProjectSkill*> out;
  for (const api::ProjectSkill& s : skills) {
    // An empty name is refused like a missing one, since skills are loaded by name. The returned
    // pointers depend on the argument's lifetime.
    if (s.name && !s.name->empty() && !s.problem && !s.conflict) out.push_back(&s);
  }
  return out;
}

// The rules come last and add no closing empty line; a section placed after them would have to
// supply its own gap.
std::string render_project_prompt(const PromptInputs& in) {
  Lines lines;
  add_project_info(lines, in.project);
  add_address(lines, in);
  add_tools(lines, in.commands_allowed);
  add_services(lines, in.providers);
  if (in.memory_enabled) add_memory(lines);
  add_skills(lines, in.skills);
  add_computer_use(lines, in.computer_level);
  add_rules(lines);
  return joined(lines, "\n");
}

}  // namespace text
