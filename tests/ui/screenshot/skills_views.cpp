// The skills page with a usable folder (a conflict, a skill without SKILL.md, scripts), a broken
// folder and the assistants' list open; the new-skill modal after the core refused a name; the
// templates modal while one template installs and another is already there.
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

#include "api/json.hpp"
#include "screenshot_runtime.hpp"
#include "support/scripted_core.hpp"
#include "ui/pages/skills/skill_new.hpp"
#include "ui/pages/skills/skill_template_list.hpp"
#include "ui/pages/skills/skill_templates.hpp"
#include "ui/pages/skills/skills.hpp"
#include "ui/state/store.hpp"
#include "view_registry.hpp"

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

test_support::ScriptedCore& core() {
  static auto* scripted = [] {
    auto* c = new test_support::ScriptedCore();
    c->ok("GET /v1/skills/list", kList);
    c->on("POST /v1/skills/create",
          {api::RawResponse{
              409, R"({"error":{"code":"skill_refused","message":"已经有同名的 Skill 了。"}})"}});
    return c;
  }();
  return *scripted;
}

state::Store& store() {
  screenshot_runtime();
  static state::Store s(state::PrefsFile(HALVANE_TEST_ROOT "/screenshot-skills.json"));
  return s;
}

void run_all() {
  screenshot_runtime().executor().run_all();
  QApplication::processEvents();
}

std::unique_ptr<QWidget> skills_page() {
  core();
  auto frame = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(frame.get());
  layout->setContentsMargins(28, 24, 28, 24);
  auto* page = new pages::skills::Skills(store());
  layout->addWidget(page);
  run_all();
  page->toggle_hint();
  QApplication::processEvents();
  return frame;
}

// A modal as the shell shows it, over an empty window.
std::unique_ptr<QWidget> framed(QWidget* modal) {
  auto frame = std::make_unique<QWidget>();

  auto* layout = new QVBoxLayout(frame.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(modal);
  QApplication::processEvents();
  return frame;
}

std::unique_ptr<QWidget> skill_new() {
  core();
  auto* modal = new pages::skills::SkillNew(store(), nullptr, "/Users/me/.agents/skills");
  modal->findChild<QLineEdit*>("gsk-name")->setText("commit-rules");
  modal->findChild<QLineEdit*>("gsk-description")->setText("写 git 提交信息时遵循本项目的格式");
  modal->create();
  run_all();
  return framed(modal);
}

std::unique_ptr<QWidget> skill_templates() {
  core();
  auto* modal = new pages::skills::SkillTemplates(store(), nullptr, {"code-review"});
  modal->add(SKILL_TEMPLATES[2]);
  return framed(modal);
}

[[maybe_unused]] const bool registered =
    register_screenshot_view("skills", {skills_page, QSize(1000, 900)}) &&
    register_screenshot_view("skill-new", {skill_new, QSize(900, 760)}) &&
    register_screenshot_view("skill-templates", {skill_templates, QSize(900, 900)});

}  // namespace
}  // namespace skills_views
