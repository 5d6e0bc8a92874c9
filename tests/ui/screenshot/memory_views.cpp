// A project's side panels and the memory settings card on a scripted core: the memory panel under
// its row after a refused save and an edit past the size limit; the skills panel with each state
// pill and its form open; the card with both switches and the global file.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <memory>

#include "api/json.hpp"
#include "screenshot_runtime.hpp"
#include "ui/pages/memory/memory_file.hpp"
#include "ui/pages/memory/memory_panel.hpp"
#include "ui/pages/memory/memory_settings.hpp"
#include "ui/pages/projects/projects.hpp"
#include "ui/pages/projects/skills_panel.hpp"
#include "view_registry.hpp"
#include "view_state.hpp"

namespace memory_views {
namespace {

using namespace halvane::ui;
using pages::memory::MemoryFile;
using pages::memory::MemoryPanel;

api::Json memory_file(const char* path, const std::string& content) {
  return {{"path", path},
          {"exists", !content.empty()},
          {"revision", "r1"},
          {"chars", QString::fromStdString(content).size()},
          {"bytes", content.size()},
          {"content", content}};
}

const std::string kShared =
    "# halvane-app\n\n- 构建：scripts/build build\n- 测试：scripts/test\n- "
    "提交信息用中文，一行说清改了什么\n";

std::string memory_info() {
  return api::Json{
      {"enabled", true},
      {"auto_inject", true},
      {"max_bytes", 8192},
      {"templates", {{"project", "# 项目\n"}, {"local", "# 本机\n"}, {"global", "# 偏好\n"}}},
      {"global", memory_file("/Users/me/.halvane/MEMORY.md", "- 回答用中文\n- 代码注释用英文\n")},
      {"shared", memory_file("/Users/me/code/halvane-app/.agents/MEMORY.md", kShared)},
      {"local", memory_file("/Users/me/code/halvane-app/.agents/MEMORY.local.md", "")}}
      .dump();
}

const char* kSkills = R"({"dir":"/Users/me/code/halvane-app/.agents/skills","exists":true,
 "truncated":false,"skills":[
  {"package":"release","name":"release","description":"发布前的检查清单","problem":null,"conflict":false,"scripts":2},
  {"package":"review","name":"review","description":"代码审查时先看测试","problem":null,"conflict":true,"scripts":0},
  {"package":"review-old","name":"review","description":"旧的审查流程","problem":null,"conflict":true,"scripts":0},
  {"package":"drafts","name":null,"description":null,"problem":"缺少 SKILL.md","conflict":false,"scripts":0}]})";

// A Store on a core that answers every read and write of the views.
halvane::ui::state::Store& scripted_store(ViewState& view_state) {
  test_support::ScriptedCore& core = view_state.core();
  core.ok("POST /v1/memory", memory_info());
  core.on(
      "POST /v1/memory/save",
      {api::RawResponse{
          409,
          R"({"error":{"code":"conflict","message":"这个文件在你编辑期间被修改过，请放弃修改并重新载入后再改。"}})"}});
  core.ok("POST /v1/projects/skills/list", kSkills);
  core.ok("GET /v1/projects",
          R"({"projects":[{"id":"p1","name":"halvane-app","path":"/Users/me/code/halvane-app",
              "connected":true,"enabled":true,"active_jobs":0}]})");
  return view_state.add_store();
}

// Replies land in one round of events, the render they ask for in the next, and a section built
// by that render is shown in the third.
void run_all() {
  screenshot_runtime().executor().run_all();
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
}

std::unique_ptr<QWidget> column(QVBoxLayout*& layout) {
  auto frame = std::make_unique<QWidget>();
  layout = new QVBoxLayout(frame.get());
  layout->setContentsMargins(28, 24, 28, 24);
  layout->addStretch();
  return frame;
}

// The panel as it opens under its project's row: a save refused because the file changed
// meanwhile, then an edit past the size limit.
std::unique_ptr<QWidget> project_memory() {
  auto view_state = std::make_unique<ViewState>();
  QVBoxLayout* layout = nullptr;
  auto frame = column(layout);
  auto* page = new pages::projects::Projects(scripted_store(*view_state));
  layout->insertWidget(0, page);
  run_all();
  page->open_project_panels(page->projects()->at(0), pages::projects::PanelKind::Memory);
  run_all();
  MemoryFile* shared = static_cast<MemoryPanel*>(page->panel_view())->shared_file();
  shared->begin_edit(false);
  shared->editor()->setPlainText(QString::fromStdString(kShared) + "- 发布前先跑 bench\n");
  shared->on_save_click();
  run_all();
  shared->editor()->appendPlainText(QString(8192, u'x'));
  run_all();
  return held(std::move(view_state), std::move(frame));
}

std::unique_ptr<QWidget> project_skills() {
  auto view_state = std::make_unique<ViewState>();
  QVBoxLayout* layout = nullptr;
  auto frame = column(layout);
  auto* panel = new pages::projects::SkillsPanel(scripted_store(*view_state), "p1");
  layout->insertWidget(0, panel);
  run_all();
  panel->toggle_form();
  panel->name_input()->setText("deploy");
  panel->description_input()->setText("发布到测试环境的步骤");
  QApplication::processEvents();
  return held(std::move(view_state), std::move(frame));
}

std::unique_ptr<QWidget> memory_settings() {
  auto view_state = std::make_unique<ViewState>();
  QVBoxLayout* layout = nullptr;
  auto frame = column(layout);
  layout->insertWidget(0, pages::memory::create_memory_sections(scripted_store(*view_state)));
  run_all();
  return held(std::move(view_state), std::move(frame));
}

[[maybe_unused]] const bool registered =
    register_screenshot_view("project-memory", {project_memory, QSize(900, 640)}) &&
    register_screenshot_view("project-skills", {project_skills, QSize(900, 600)}) &&
    register_screenshot_view("memory-settings", {memory_settings, QSize(900, 600)});

}  // namespace
}  // namespace memory_views
