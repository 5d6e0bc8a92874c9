// The skills page with a usable folder (a conflict, a skill without SKILL.md, scripts), a broken
// folder and the assistants' list open; the new-skill modal after the core refused a name; the
// templates modal while one template installs and another is already there.
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

#include "api/json.hpp"
#include "screenshot_runtime.hpp"
#include "ui/pages/skills/skill_new.hpp"
#include "ui/pages/skills/skill_template_list.hpp"
#include "ui/pages/skills/skill_templates.hpp"
#include "ui/pages/skills/skills.hpp"
#include "view_registry.hpp"
#include "view_state.hpp"

namespace skills_views {
namespace {

using namespace halvane::ui;
using pages::skills::SKILL_TEMPLATES;

const char* kList = R"({"roots":[
  {"path":"/Users/me/.agents/skills","ok":true,"problem":null,"truncated":false,"skills":[
    {"package":"commit-rules","name":"commit-rules","description":"写 git 提交信息时遵循本项目的格式","problem":null,"conflict":false,"scripts":0},
    {"package":"deploy","name":"deploy","description":"发布到测试环境的步骤和检查清单","problem":null,"conflict":true,"scripts":2},
    {"package":"deploy-old","name":"deploy","description":"旧的发布流程","problem":null,"conflict":true,"scripts":0},
    {"package":"drafts","name":null,"description":null,"problem":"缺少 SKILL.md","conflict":false,"scripts":0}]},
  {"path":"/Volumes/Team/skills","ok":false,"problem":"文件夹不存在","truncated":false,"skills":[]}],
 "agent_hint":"这台电脑上可用的 Skill（需要时先读取对应的 SKILL.md）：\n- commit-rules：写 git 提交信息时遵循本项目的格式（/Users/me/.agents/skills/commit-rules/SKILL.md）\n"})";

// A Store on a core that lists the skills and refuses a new one.
state::Store& scripted_store(ViewState& view_state) {
  test_support::ScriptedCore& core = view_state.core();
  core.ok("GET /v1/skills/list", kList);
  core.on("POST /v1/skills/create",
          {api::RawResponse{
              409, R"({"error":{"code":"skill_refused","message":"已经有同名的 Skill 了。"}})"}});
  return view_state.add_store();
}

void run_all() {
  screenshot_runtime().executor().run_all();
  QApplication::processEvents();
}

std::unique_ptr<QWidget> skills_page() {
  auto view_state = std::make_unique<ViewState>();
  auto frame = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(frame.get());
  layout->setContentsMargins(28, 24, 28, 24);
  auto* page = new pages::skills::Skills(scripted_store(*view_state));
  layout->addWidget(page);
  run_all();
  page->toggle_hint();
  QApplication::processEvents();
  return held(std::move(view_state), std::move(frame));
}

// A modal as the shell shows it, over an empty window.
std::unique_ptr<QWidget> framed(std::unique_ptr<ViewState> view_state, QWidget* modal) {
  auto frame = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(frame.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(modal);
  QApplication::processEvents();
  return held(std::move(view_state), std::move(frame));
}

std::unique_ptr<QWidget> skill_new() {
  auto view_state = std::make_unique<ViewState>();
  auto* modal =
      new pages::skills::SkillNew(scripted_store(*view_state), nullptr, "/Users/me/.agents/skills");
  modal->findChild<QLineEdit*>("gsk-name")->setText("commit-rules");
  modal->findChild<QLineEdit*>("gsk-description")->setText("写 git 提交信息时遵循本项目的格式");
  modal->create();
  run_all();
  return framed(std::move(view_state), modal);
}

std::unique_ptr<QWidget> skill_templates() {
  auto view_state = std::make_unique<ViewState>();
  auto* modal =
      new pages::skills::SkillTemplates(scripted_store(*view_state), nullptr, {"code-review"});
  modal->add(SKILL_TEMPLATES[2]);
  return framed(std::move(view_state), modal);
}

[[maybe_unused]] const bool registered =
    register_screenshot_view("skills", {skills_page, QSize(1000, 900)}) &&
    register_screenshot_view("skill-new", {skill_new, QSize(900, 760)}) &&
    register_screenshot_view("skill-templates", {skill_templates, QSize(900, 900)});

}  // namespace
}  // namespace skills_views
