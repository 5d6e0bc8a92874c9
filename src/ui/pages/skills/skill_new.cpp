/*
 * Builds the form for a new skill and carries it through one create request. create() checks the
 * form, locks it and sends trimmed copies of both texts together with the target root. The answer
 * comes back to on_created(), which either reports the failure in the form or announces the skill,
 * refreshes the page and closes the modal.
 */
#include "ui/pages/skills/skill_new.hpp"

#include <QLineEdit>

#include "base/unicode.hpp"
#include "ui/pages/skills/skills.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/text.hpp"
#include "ui/widgets/text_input.hpp"

namespace halvane::ui::pages::skills {
namespace {

using widgets::qs;

std::string trimmed(const QLineEdit* input) {
  return std::string(text::trim_white_space(input->text().toStdString()));
}

}  // namespace

// The base is initialised before root_, so qs(root) still reads the full path for the subtitle;
// only afterwards is root moved into the member.
SkillNew::SkillNew(state::Store& store, Skills* page, std::string root, QWidget* parent)
    : ModalForm(store,
                {.modal_id = QStringLiteral("gsk-new-modal"),
                 .error_id = QStringLiteral("gsk-new-error"),
                 .cancel_id = QStringLiteral("gsk-cancel"),
                 .confirm_id = QStringLiteral("gsk-save"),
                 .icon = style::Icon::book,
                 .danger = false,
                 .title = QStringLiteral("新建全局 Skill"),
                 .subtitle = qs(root),
                 .confirm_label = QStringLiteral("创建"),
                 .busy_label = QStringLiteral("创建")},
                parent),
      page_(page),
      root_(std::move(root)) {
  setObjectName(QStringLiteral("gsk-new"));
  name_input_ = widgets::text_input(QStringLiteral("gsk-name"), QStringLiteral("提交规范"));
  description_input_ = widgets::text_input(
      QStringLiteral("gsk-description"),
      QStringLiteral("什么时候该用它：例如「写 git 提交信息时遵循本项目的格式」"));
  add_field(QStringLiteral("名称"), name_input_,
            QStringLiteral("同时作为文件夹名，AI 助手用这个名字找到它。不能和别的 Skill 重名。"));
  add_field(QStringLiteral("说明"), description_input_,
            QStringLiteral("写清「什么时候该用它」——AI 助手就靠这句话判断要不要读取。"));
  add_row(widgets::hint(
      QStringLiteral("创建后只有 SKILL.md 模板，正文（本项目的约定、常用命令等）要自己填。")));
  // Has to follow both text_input() calls: can_submit() reads the two inputs, and their pointers
  // hold nothing valid until then.
  render();
}

SkillNew::~SkillNew() = default;

std::string SkillNew::trimmed_name() const { return trimmed(name_input_); }
std::string SkillNew::trimmed_description() const { return trimmed(description_input_); }

// Whitespace alone counts as blank: a name of three spaces trims to an empty string and holds the
// form back.
bool SkillNew::can_submit() const {
  return !trimmed_name().empty() && !trimmed_description().empty();
}

void SkillNew::create() {
  if (busy() || !can_submit()) return;
  lock();
  // The work gets its own copies of the root and the texts, so it never reads a widget; only the
  // second callback touches the modal.
  state::spawn_request(
      this,
      [root = root_, name = trimmed_name(), description = trimmed_description()] {
        return api::create_global_skill(root, name, description);
      },
      [](SkillNew& modal, std::expected<api::CreatedSkill, api::ApiError> result) {
        modal.on_created(std::move(result));
      });
}

void SkillNew::on_created(std::expected<api::CreatedSkill, api::ApiError> result) {
  if (!result) {
    fail(result.error().message);
    return;
  }
  store().push_toast(
      QStringLiteral("已创建「%1」，打开文件夹编辑 SKILL.md 即可").arg(qs(result->name)),
      state::ToastKind::Success);
  // page_ turns null when the page is destroyed, so a late answer then skips the reload but still
  // closes the modal.
  if (Skills* page = page_.data()) page->reload();
  // Comes last because closing may end this modal's life; nothing after it touches a member.
  store().close_modal();
}

}  // namespace halvane::ui::pages::skills
