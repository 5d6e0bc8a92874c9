#include "ui/pages/skills/skill_new.hpp"

#include <QLineEdit>
#include <QVBoxLayout>

#include "base/unicode.hpp"
#include "ui/pages/skills/skills.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/modal.hpp"
#include "ui/widgets/overlay.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"
#include "ui/widgets/text_input.hpp"

namespace halvane::ui::pages::skills {
namespace {

using widgets::BtnEl;
using widgets::BtnKind;
using widgets::qs;

std::string trimmed(const QLineEdit* input) {
  return std::string(text::trim_white_space(input->text().toStdString()));
}

}  // namespace

SkillNew::SkillNew(state::Store& store, Skills* page, std::string root, QWidget* parent)
    : QWidget(parent), store_(&store), page_(page), root_(std::move(root)), renders_(this, [this] {
        render();
      }) {
  setObjectName(QStringLiteral("gsk-new"));
  name_input_ = widgets::text_input(QStringLiteral("gsk-name"), QStringLiteral("提交规范"));
  description_input_ = widgets::text_input(
      QStringLiteral("gsk-description"),
      QStringLiteral("什么时候该用它：例如「写 git 提交信息时遵循本项目的格式」"));
  for (QLineEdit* input : {name_input_, description_input_}) {
    connect(input, &QLineEdit::textChanged, this, [this] { renders_.request(); });
    connect(input, &QLineEdit::returnPressed, this, [this] { create(); });
  }

  widgets::ModalParts parts = widgets::modal(QStringLiteral("gsk-new-modal"), style::Icon::book,
                                             false, QStringLiteral("新建全局 Skill"), qs(root_));
  auto* body = new QWidget;
  body_ = widgets::vbox(body, 14);
  body_->addWidget(widgets::form_field(
      QStringLiteral("名称"), name_input_,
      QStringLiteral("同时作为文件夹名，AI 助手用这个名字找到它。不能和别的 Skill 重名。")));
  body_->addWidget(widgets::form_field(
      QStringLiteral("说明"), description_input_,
      QStringLiteral("写清「什么时候该用它」——AI 助手就靠这句话判断要不要读取。")));
  body_->addWidget(widgets::hint(
      QStringLiteral("创建后只有 SKILL.md 模板，正文（本项目的约定、常用命令等）要自己填。")));
  parts.dialog_layout->addWidget(body);
  cancel_ = BtnEl(QStringLiteral("gsk-cancel"), QStringLiteral("取消")).render();
  save_ = BtnEl(QStringLiteral("gsk-save"), QStringLiteral("创建")).render();
  parts.dialog_layout->addWidget(widgets::modal_footer({cancel_, save_}));
  parts.overlay->set_content(parts.dialog);
  widgets::vbox(this)->addWidget(parts.overlay);
  render();
}

SkillNew::~SkillNew() = default;

std::string SkillNew::trimmed_name() const { return trimmed(name_input_); }
std::string SkillNew::trimmed_description() const { return trimmed(description_input_); }

void SkillNew::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (focused_) return;
  focused_ = true;
  name_input_->setFocus();
}

void SkillNew::create() {
  if (busy_) return;
  std::string name = trimmed_name();
  std::string description = trimmed_description();
  if (name.empty() || description.empty()) return;
  error_.clear();
  busy_ = true;
  store_->set_modal_busy(true);
  renders_.request();
  state::spawn_request(
      this,
      [root = root_, name = std::move(name), description = std::move(description)] {
        return api::create_global_skill(root, name, description);
      },
      [](SkillNew& modal, std::expected<api::CreatedSkill, api::ApiError> result) {
        modal.on_created(std::move(result));
      });
}

void SkillNew::on_created(std::expected<api::CreatedSkill, api::ApiError> result) {
  if (!result) {
    error_ = result.error().message;
    busy_ = false;
    store_->set_modal_busy(false);
    renders_.request();
    return;
  }
  store_->push_toast(
      QStringLiteral("已创建「%1」，打开文件夹编辑 SKILL.md 即可").arg(qs(result->name)),
      state::ToastKind::Success);
  if (Skills* page = page_.data()) page->reload();
  store_->close_modal();
}

void SkillNew::render() {
  error_section_.place(body_, 0, error_, [](const std::string& text) -> QWidget* {
    if (text.empty()) return nullptr;
    QWidget* callout = widgets::callout(style::Tone::Err, qs(text), nullptr);
    callout->setObjectName(QStringLiteral("gsk-new-error"));
    return callout;
  });
  name_input_->setEnabled(!busy_);
  description_input_->setEnabled(!busy_);
  const QPointer<SkillNew> self(this);
  cancel_->set_el(BtnEl(QStringLiteral("gsk-cancel"), QStringLiteral("取消"))
                      .kind(BtnKind::Secondary)
                      .disabled(busy_)
                      .on_click([self] {
                        if (self) self->store_->close_modal();
                      }));
  save_->set_el(BtnEl(QStringLiteral("gsk-save"), QStringLiteral("创建"))
                    .kind(BtnKind::Primary)
                    .disabled(busy_ || trimmed_name().empty() || trimmed_description().empty())
                    .on_click([self] {
                      if (self) self->create();
                    }));
}

}  // namespace halvane::ui::pages::skills
