/*
 * Builds the texts of the confirmation questions and carries out none of the actions. Each
 * function fills a Question with a title, a body, a short action label and a flag that is false
 * only for reconnecting the device and repairing the service. Most bodies are fixed text with a
 * name or count put in; the device question instead starts from delete_device_warning and inserts
 * the project names into it.
 */
#include "text/confirm_questions.hpp"

#include <algorithm>

#include "text/computer_level.hpp"
#include "text/device_texts.hpp"
#include "text/display_forms.hpp"

namespace text {
namespace {

// Has to match the wording in the text from delete_device_warning. If the two drift apart,
// replaced_all finds nothing and the project names are silently left out.
constexpr std::string_view kDeleteClosing = "\n\n确定删除？";

// The projects of the row count by the larger of the list and the total the core reports.
std::int64_t project_total(const api::DeviceItem& row) {
  const auto listed = static_cast<std::int64_t>(row.projects.size());
  // With 3 projects listed, a total of 5 gives 5, while a total of 2, a negative one or none gives
  // 3.
  if (row.projects_total && *row.projects_total >= 0) return std::max(listed, *row.projects_total);
  return listed;
}

std::string replaced_all(std::string text, std::string_view from, const std::string& to) {
  // The search goes on behind the inserted text. The replacement used below contains `from`
  // itself, so searching again from the match would never end. `from` must not be empty.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

Question reset_address_question() {
  return {"重置 MCP 地址",
          "重置后，旧地址会立刻失效，你所有电脑共用新地址。已经填到网页版 AI "
          "助手里的地址都要换成新的。确定重置？",
          "重置", true};
}

Question reconnect_device_question() {
  return {"重新连接这台电脑",
          "这会刷新这台电脑的连接信息并重新连接，一般只在连不上时使用。MCP 地址不会改变。继续？",
          "重新连接", false};
}

Question device_delete_question(const api::DeviceItem& row, std::optional<std::int64_t> used,
                                std::optional<std::int64_t> allowed, bool address_kept) {
  std::string body =
      delete_device_warning(row.name, row.this_device, row.online, used, allowed, address_kept);
  if (const auto names = join_names(row.projects, project_total(row))) {
    // The names go in front of the closing question, which is repeated after them as its own
    // paragraph. When join_names returns nothing, the warning stays as it was.
    body = replaced_all(std::move(body), kDeleteClosing,
                        "\n\n" + *names + std::string(kDeleteClosing));
  }
  return {"删除设备", std::move(body), "删除", true};
}

Question mcp_delete_question(const api::McpProvider& service) {
  // A service without a name is shown by its id, so the question still says which one is meant.
  const std::string& shown = service.name.empty() ? service.id : service.name;
  return {"删除 MCP 服务",
          "删除 MCP 服务「" + shown + "」？\n\n配置会被删掉，只想暂时不用的话可以改为停用。",
          "删除", true};
}

Question project_disable_question(const api::Project& project) {
  std::string body =
      "停用项目「" + project.name +
      "」？\n\n停用后，AI 助手不能再读写这个项目，也不能在里面运行命令（会提示找不到该"
      "项目）。";
  // Running jobs get a paragraph only when there are some, because disabling the project does not
  // end them.
  if (project.active_jobs > 0) {
    body += "\n\n这个项目还有 " + std::to_string(project.active_jobs) +
            " 个任务在运行，停用不会终止它们。";
  }
  body += "\n\n随时可以重新启用，项目和文件都不会丢。";
  return {"停用项目", std::move(body), "停用", true};
}

Question project_remove_question(std::string_view name) {
  return {"移除项目",
          "从 Halvane 移除项目「" + std::string(name) +
              "」？\n\nAI 助手之后不能再使用它。电脑上的文件夹和文件不会被删除，之后可以重新添加。",
          "移除", true};
}

Question memory_delete_question(std::string_view path) {
  return {"删除记忆",
          "将删除 " + display_path(path) + "。删除后 AI 助手不再看到这些内容，此操作不能撤销。",
          "删除", true};
}

// Names the number of skills affected when the folder is found in the loaded list with at least
// one skill. A list that is not loaded, an unknown path or an empty folder gets the shorter
// question, so "0 个 Skill" is never shown.
Question skill_folder_remove_question(const std::optional<api::GlobalSkills>& loaded,
                                      std::string_view path) {
  const std::string shown(path);
  if (loaded) {
    for (const auto& root : loaded->roots) {
      if (root.path != path) continue;
      if (root.skills.empty()) break;
      return {"移除文件夹",
              "不再把「" + shown + "」作为全局 Skill 文件夹？\n\n里面的 " +
                  std::to_string(root.skills.size()) +
                  " 个 Skill 会对所有项目失效，但文件夹和文件不会被删除。",
              "移除", true};
    }
  }
  return {"移除文件夹", "移除「" + shown + "」？文件夹和文件不会被删除。", "移除", true};
}

// The lower bound of 1 matters because Off has no confirm_text, and dereferencing an empty
// optional is undefined. A level of 0 therefore asks the Observe question, and one above 3 asks
// the Full question through the clamp in computer_level_texts.
Question computer_level_question(std::int64_t level) {
  return {"允许 AI 助手控制电脑",
          // Switching off asks nothing, so every level asked about has its sentence.
          std::string(*computer_level_texts(std::max<std::int64_t>(level, 1)).confirm_text) +
              "\n\n注意：\n· 没有逐次确认，AI 助手拿到权限后会直接操作\n· "
              "操作的是你正在使用的桌面，会和你手动操作互相干扰\n· "
              "屏幕上可见的内容（包括密码、聊天）都可能被 AI 助手看到\n· "
              "密码框等受保护的内容不会被读取或输入"
              "\n\n只在你信任这个 AI 助手、并且人在电脑前时开启。确定开启？",
          "开启", true};
}

Question disable_commands_question() {
  return {"关闭「允许运行命令」",
          "关闭后，AI 助手不能在这台电脑上运行任何命令（编译、测试、脚本、git "
          "等），只能查看、搜索和修改项目文件。\n\n一般需要让 AI 助手运行测试和编译，确定关闭？",
          "关闭", true};
}

Question repair_service_question() {
  return {"修复后台服务",
          "这会修复这台电脑上 Halvane 的内部登录状态，并重启后台服务。账号、设备、MCP "
          "地址和项目文件都不会改动。只在添加项目失败，或一直提示后台服务连不上时使用。继续？",
          "修复", false};
}

Question clear_calls_question() {
  return {"清空调用记录", "清空本机保存的全部调用记录？这不会影响 AI 助手正在进行的操作。", "清空",
          true};
}

Question stop_job_question(std::string_view project) {
  // An empty project name drops the whole place phrase, brackets included, and the sentence still
  // reads correctly without it.
  const std::string where = project.empty() ? "" : "「" + std::string(project) + "」里";
  return {"终止任务", "确定要终止" + where + "正在运行的这个任务吗？\n已经产生的改动不会回滚。",
          "终止", true};
}

Question logout_question() {
  return {"退出登录",
          "退出登录会断开这台电脑的远程连接。之后 AI 助手无法使用这台电脑，直到你重新登录。\n\n"
          "确定退出？",
          "退出登录", true};
}

}  // namespace text
