/*
 * Lists the built-in skills and installs the one that is clicked. What a row shows is derived in
 * render() from two pieces of state: existing_, the names already present, and adding_, the id
 * being installed. add() sets adding_ and starts the request, on_installed() clears it and records
 * either the new name or an error, and both then ask renders_ for a fresh render. The constructor
 * has to build the layout and rows_ before the first render, which uses both.
 */
#include "ui/pages/skills/skill_templates.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "base/unicode.hpp"
#include "ui/pages/skills/skills.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/bounded_scroll.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/modal.hpp"
#include "ui/widgets/overlay.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages::skills {
namespace {

using style::Role;
using style::Tone;
using widgets::BtnEl;
using widgets::BtnKind;
using widgets::qs;

}  // namespace

SkillTemplates::SkillTemplates(state::Store& store, Skills* page,
                               std::unordered_set<std::string> existing, QWidget* parent)
    : QWidget(parent),
      store_(&store),
      page_(page),
      existing_(std::move(existing)),
      renders_(this, [this] { render(); }) {
  setObjectName(QStringLiteral("gsk-tpl"));
  widgets::ModalParts parts = widgets::modal(
      QStringLiteral("gsk-tpl-modal"), style::Icon::cube, false,
      QStringLiteral("从模板添加全局 Skill"),
      QStringLiteral("都是纯文字的 SKILL.md，不含脚本。添加后可以在文件夹里随意修改。"));
  parts.dialog->setMaximumWidth(560);
  auto* body = new QWidget;
  // Kept as a member because render() places the error callout at index 0 of this layout, above
  // the list frame and the hint.
  body_ = widgets::vbox(body, 10);

  widgets::BoxLook frame_look;
  frame_look.border = Role::border;
  frame_look.radius = 10;
  frame_look.clip = true;
  auto* frame = new widgets::Box(frame_look);
  auto* list = new widgets::BoundedScroll(QStringLiteral("gsk-tpl-list"), 440, 0);
  widgets::vbox(frame)->addWidget(list);
  body_->addWidget(frame);
  body_->addWidget(widgets::hint(QStringLiteral(
      "Skill 放在你的全局 Skill 文件夹里；还没有文件夹时会自动建「用户文件夹\\Halvane\\"
      "Skills」。AI 助手连接后就能找到这些 Skill。")));
  parts.body_layout->addWidget(body);
  // The handler holds a QPointer rather than a bare this, so a click delivered after the modal is
  // gone does nothing.
  widgets::Button* close = BtnEl(QStringLiteral("gsk-tpl-close"), QStringLiteral("关闭"))
                               .kind(BtnKind::Secondary)
                               .on_click([self = QPointer<SkillTemplates>(this)] {
                                 if (self) self->store_->close_modal();
                               })
                               .render();
  widgets::modal_footer(parts, {close});
  parts.overlay->set_content(parts.dialog);
  widgets::vbox(this)->addWidget(parts.overlay);

  // Created only now because it fills the column of the scroll area built above, and before
  // render(), which calls sync() on it without a null check.
  rows_ = std::make_unique<widgets::KeyedRows<TemplateRowModel>>(
      list->column(), [this](const TemplateRowModel& m) { return render_row(m); });
  render();
}

SkillTemplates::~SkillTemplates() = default;

void SkillTemplates::add(const SkillTemplate& skill) {
  // adding_ doubles as the lock: while it holds an id, a second call returns before it can
  // overwrite that id or clear the error.
  if (adding_) return;
  error_.clear();
  adding_ = std::string(skill.id);
  renders_.request();
  // The folder argument is nullopt, which leaves the choice of folder to the core. The id and body
  // are copied into strings owned by the work. The answer callback instead copies the
  // SkillTemplate, which is four string views, so the text behind them must outlive the request.
  state::spawn_request(
      this,
      [id = std::string(skill.id), body = std::string(skill.body)] {
        return api::install_skill(std::nullopt, id, body);
      },
      [skill](SkillTemplates& modal, std::expected<api::InstalledSkill, api::ApiError> result) {
        modal.on_installed(skill, std::move(result));
      });
}

void SkillTemplates::on_installed(const SkillTemplate& skill,
                                  std::expected<api::InstalledSkill, api::ApiError> result) {
  // Cleared on failure as well as success; otherwise the other rows would stay in Waiting and
  // add() would refuse every later click.
  adding_.reset();
  if (result) {
    // Stored in lower case because render() looks ids up that way. The set was handed over when
    // the modal opened and the page's reload does not refresh it, so without this insert the row
    // would offer the same skill again.
    existing_.insert(text::lower_case(skill.id));
    // Both values go into one arg() call, which replaces %1 and %2 in a single pass, so a percent
    // sequence inside the title is not taken for a placeholder.
    store_->push_toast(result->created_root ? QStringLiteral("已添加「%1」，并新建了默认文件夹 %2")
                                                  .arg(qs(skill.title), qs(result->root))
                                            : QStringLiteral("已添加「%1」").arg(qs(skill.title)),
                       state::ToastKind::Success);
    if (Skills* page = page_.data()) page->reload();
  } else {
    // existing_ stays as it was, so the failed template's row returns to Addable and can be tried
    // again.
    error_ = "添加「" + std::string(skill.title) + "」失败：" + result.error().message;
  }
  renders_.request();
}

QWidget* SkillTemplates::render_row(const TemplateRowModel& m) {
  const SkillTemplate& skill = SKILL_TEMPLATES[m.index];
  widgets::BoxLook look;
  // Each row but the first draws a line along its top, which separates neighbours without doubling
  // the frame's own border.
  if (m.index > 0) {
    look.border = Role::border;
    look.border_sides = widgets::kTop;
  }
  auto* row = new widgets::Box(look);
  row->setObjectName(QStringLiteral("gsk-tpl-%1").arg(qs(skill.id)));
  auto* line = widgets::hbox(row, 14, {16, 12, 16, 12});
  auto* texts = new QWidget;
  auto* column = widgets::vbox(texts, 3);
  auto* title = new QWidget;
  auto* title_row = widgets::hbox(title, 8);
  title_row->addWidget(widgets::inked_label(qs(skill.title), {13.5, 500}, Role::text), 0,
                       Qt::AlignVCenter);
  QLabel* id = widgets::mono_text(qs(skill.id), 12);
  widgets::set_ink(id, Role::text_faint);
  title_row->addWidget(id, 0, Qt::AlignVCenter);
  title_row->addStretch(1);
  column->addWidget(title);
  QLabel* summary = widgets::inked_label(qs(skill.summary), {12.5}, Role::text_muted);
  summary->setWordWrap(true);
  column->addWidget(summary);
  widgets::grows(texts);
  line->addWidget(texts, 1, Qt::AlignVCenter);
  // An added row ends in a pill and returns here, so it has no button at all.
  if (m.state == TemplateState::Added) {
    line->addWidget(widgets::status_pill(QStringLiteral("已添加"), Tone::Ok, false), 0,
                    Qt::AlignVCenter);
    return row;
  }
  BtnEl button(QStringLiteral("gsk-tpl-add-%1").arg(qs(skill.id)), m.state == TemplateState::Adding
                                                                       ? QStringLiteral("添加中…")
                                                                       : QStringLiteral("添加"));
  // Adding and Waiting both disable the button; only the label tells them apart.
  button.kind(BtnKind::Primary).small().disabled(m.state != TemplateState::Addable);
  // Capturing skill by reference is sound because it refers to an element of the global
  // SKILL_TEMPLATES array, not to a local of this function.
  button.on_click([self = QPointer<SkillTemplates>(this), &skill] {
    if (self) self->add(skill);
  });
  line->addWidget(button.render(), 0, Qt::AlignVCenter);
  return row;
}

void SkillTemplates::render() {
  error_section_.place(body_, 0, error_, [](const std::string& text) -> QWidget* {
    if (text.empty()) return nullptr;
    QWidget* callout = widgets::callout(Tone::Err, qs(text), nullptr);
    callout->setObjectName(QStringLiteral("gsk-tpl-error"));
    return callout;
  });
  std::vector<widgets::KeyedRows<TemplateRowModel>::Row> rows;
  for (std::size_t i = 0; i < SKILL_TEMPLATES.size(); ++i) {
    const SkillTemplate& skill = SKILL_TEMPLATES[i];
    TemplateState state = TemplateState::Addable;
    // The order of the tests matters: a present name wins over adding_, and the row being added
    // must be told apart before the general test for any install. With seven templates, one
    // present and another being installed, the rows are one Added, one Adding and five Waiting;
    // after success they are two Added and five Addable.
    if (existing_.contains(text::lower_case(skill.id))) {
      state = TemplateState::Added;
    } else if (adding_ == skill.id) {
      state = TemplateState::Adding;
    } else if (adding_) {
      state = TemplateState::Waiting;
    }
    rows.push_back({std::string(skill.id), TemplateRowModel{i, state}});
  }
  rows_->sync(std::move(rows));
}

}  // namespace halvane::ui::pages::skills
