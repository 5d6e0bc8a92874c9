/*
 * Turns a catalogue template into the request that adds it as an MCP service. A remote template
 * maps directly to a RemoteSave, while a local one also needs the executable found for it and the
 * home folder. Both builders only copy and expand strings; folders are created and the service is
 * stored in add_local_template, which works from the prepared value alone.
 */
#include "ui/pages/mcp/template_add.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "sys/log.hpp"

namespace halvane::ui::pages::mcp {
namespace {

constexpr std::string_view kHomeMark = "{HOME}";

// The inserted home is not searched again: "{HOME}/a" with home "/u" gives "/u/a", whatever
// characters home holds.
std::string with_home(std::string_view value, const std::string& home) {
  std::string out;
  for (std::size_t pos = 0;;) {
    const std::size_t at = value.find(kHomeMark, pos);
    // After the last mark `at` is npos, so the count exceeds what is left and substr takes the
    // whole rest.
    out += value.substr(pos, at - pos);
    if (at == std::string_view::npos) return out;
    out += home;
    pos = at + kHomeMark.size();
  }
}

}  // namespace

std::string template_home_folder() {
  for (const char* name : {"USERPROFILE", "HOME"}) {
    if (const char* value = std::getenv(name)) return value;
  }
  return {};
}

std::string missing_runtime_message(bool uv) {
  if (uv) {
    return "这个服务需要 uv（Python 工具）。请先安装（https://docs.astral.sh/uv/"
           "getting-started/installation/），装好后重新点「添加」。";
  }
  return "这个服务需要 Node.js。请先安装（https://nodejs.org/zh-cn/download，选 LTS "
         "版），装好后重新点「添加」。";
}

LocalTemplateSave local_template_save(const McpTemplate& t, const std::string& executable,
                                      const std::string& home) {
  LocalTemplateSave save;
  save.service.id = std::string(t.id);
  save.service.name = std::string(t.name);
  save.service.executable = executable;
  for (auto arg : t.args) save.service.args.emplace_back(arg);
  save.service.enabled = true;
  for (const auto& [name, value] : t.env) {
    save.service.env_keys.emplace_back(name);
    const std::string expanded = with_home(value, home);
    // The variable names a file, so its parent is the folder to create: "/u/mem/a.json" gives
    // "/u/mem".
    if (name.ends_with("_PATH")) {
      save.folders.push_back(std::filesystem::path(expanded).parent_path().string());
    }
    save.env.emplace(std::string(name), expanded);
  }
  save.home_missing = home.empty();
  return save;
}

api::RemoteSave remote_template_save(const McpTemplate& t) {
  api::RemoteSave save;
  save.id = std::string(t.id);
  save.name = std::string(t.name);
  save.url = std::string(t.target);
  save.enabled = true;
  save.auth = std::string(t.oauth() ? api::kAuthOAuth : api::kAuthNone);
  return save;
}

// The first folder that fails ends the call before the service is saved; folders already created
// stay. A missing home matters only to a template with folders.
std::optional<std::string> add_local_template(const LocalTemplateSave& save) {
  for (const std::string& folder : save.folders) {
    std::string problem = "没有主目录";
    if (!save.home_missing) {
      std::error_code error;
      std::filesystem::create_directories(folder, error);
      problem = error ? error.message() : std::string();
    }
    if (!problem.empty()) {
      sys::desktop_log("MCP 模板:无法创建目录 " + folder + ":" + problem);
      return "无法创建文件夹，请检查位置和权限后重试。";
    }
  }
  auto saved = api::save_mcp_provider(save.service, true, save.env);
  if (!saved) return saved.error().message;
  return std::nullopt;
}

}  // namespace halvane::ui::pages::mcp
