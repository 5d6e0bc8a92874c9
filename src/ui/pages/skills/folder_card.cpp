/*
 * Draws one skill folder as a card with a header, optional notes and a list of skill rows, and
 * updates it in place from a FolderCardModel. The constructor builds the fixed frame and then
 * calls show_model, which later updates can call as well. show_model splits the model into three
 * smaller ones, for header, notes and rows, so a change in one part need not rebuild the others.
 * Button clicks leave through the shared CardActions with the folder's path; the card changes
 * nothing itself.
 */
#include "ui/pages/skills/folder_card.hpp"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/pages/skills/skills_model.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/beside_or_below.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/elided_label.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages::skills {
namespace {

using style::Icon;
using style::Role;
using style::Tone;
using widgets::BtnEl;
using widgets::BtnKind;
using widgets::qs;

QString numbered(const char* name, std::size_t n) {
  return QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(n);
}

// The widget takes ownership of the effect, and a widget holds one graphics effect at a time, so a
// second call replaces the first opacity. The children are dimmed along with it.
void dim(QWidget* widget, double opacity) {
  auto* effect = new QGraphicsOpacityEffect(widget);
  effect->setOpacity(opacity);
  widget->setGraphicsEffect(effect);
}

QWidget* pills(const api::ProjectSkill& skill) {
  auto* box = new QWidget;
  auto* row = widgets::hbox(box, 6);
  // A problem stands alone: the conflict and script pills are left out for such a skill.
  if (skill.problem) {
    row->addWidget(widgets::status_pill(qs(*skill.problem), Tone::Warn, false));
    return box;
  }
  if (skill.conflict) {
    row->addWidget(widgets::status_pill(QStringLiteral("重名，AI 助手找不到它"), Tone::Err, false));
  }
  if (skill.scripts > 0) {
    row->addWidget(
        widgets::status_pill(QStringLiteral("%1 个脚本").arg(skill.scripts), Tone::Neutral, false));
  }
  return box;
}

QWidget* render_skill_row(const SkillRowModel& m) {
  const api::ProjectSkill& skill = m.skill;
  // Skill 3 of folder 2 gets number 2003. The numbers stay distinct across folders as long as a
  // folder lists no more than 1000 skills.
  widgets::Box* row = widgets::list_row(numbered("gskill", 1000 * m.index + m.k), m.k == 0);
  row->setMinimumHeight(0);
  // The cast is unchecked and depends on list_row giving its box a horizontal layout.
  auto* line = static_cast<QHBoxLayout*>(row->layout());
  line->setContentsMargins(20, 11, 20, 11);
  auto* texts = new QWidget;
  auto* column = widgets::vbox(texts, 2);
  auto* title = new QWidget;
  auto* title_row = widgets::hbox(title, 8);
  QLabel* name =
      widgets::inked_label(qs(skill.name.value_or(skill.package)), {13.5, 500}, Role::text);
  name->setObjectName(QStringLiteral("gskill-name"));
  title_row->addWidget(name, 0, Qt::AlignVCenter);
  QLabel* package = widgets::mono_text(qs(skill.package), 12);
  widgets::set_ink(package, Role::text_faint);
  title_row->addWidget(package, 0, Qt::AlignVCenter);
  title_row->addStretch(1);
  column->addWidget(title);
  if (skill.description) {
    QLabel* description = widgets::inked_label(qs(*skill.description), {12}, Role::text_muted);
    description->setWordWrap(true);
    column->addWidget(description);
  }
  widgets::grows(texts);
  line->addWidget(texts, 1, Qt::AlignVCenter);
  line->addWidget(pills(skill), 0, Qt::AlignVCenter);
  if (skill.problem) dim(row, 0.6);
  return row;
}

}  // namespace

FolderCard::FolderCard(const FolderCardModel& model, std::shared_ptr<const CardActions> actions)
    : actions_(std::move(actions)) {
  widgets::BoxLook look;
  look.fill = widgets::Fill{Role::panel};
  look.border = Role::border;
  look.radius = 14;
  look.clip = true;
  set_look(look);
  column_ = widgets::vbox(this);
  auto* body = new QWidget;
  body_ = widgets::vbox(body, 10, {20, 0, 20, 0});
  column_->addWidget(body);
  widgets::BoxLook rows_look;
  rows_look.border = Role::border;
  rows_look.border_sides = widgets::kTop;
  auto* rows_box = new widgets::Box(rows_look);
  rows_box_ = rows_box;
  auto* rows_column = widgets::vbox(rows_box, 0, {0, 1, 0, 0});
  column_->addWidget(rows_box);
  rows_ = std::make_unique<widgets::KeyedRows<SkillRowModel>>(rows_column, render_skill_row);
  // Comes last because show_model uses column_, body_, rows_box_ and rows_, all set up above.
  show_model(model);
}

FolderCard::~FolderCard() = default;

void FolderCard::show_model(const FolderCardModel& model) {
  const api::SkillRoot& root = model.root;
  setObjectName(numbered("gsk-root", model.index));
  // The header model holds just the number of skills, not the skills themselves, so an edited
  // description leaves the header equal. The index is part of it because the button ids are built
  // from it.
  header_.place(column_, 0,
                HeaderModel{model.index, root.path, root.ok, root.skills.size(), model.busy},
                [this](const HeaderModel& m) { return render_header(m); });

  // A problem silences the other two notes: a folder that could not be read properly may have an
  // empty list, and calling it empty would mislead.
  const NoteModel note{root.problem, !root.problem && root.truncated,
                       !root.problem && root.skills.empty()};
  note_.place(body_, 0, note, [](const NoteModel& m) -> QWidget* {
    auto* box = new QWidget;
    auto* column = widgets::vbox(box, 10, {0, 0, 0, 14});
    if (m.problem) {
      column->addWidget(widgets::callout(Tone::Err, qs(*m.problem), nullptr));
      return box;
    }
    if (m.truncated) {
      column->addWidget(widgets::callout(
          Tone::Warn,
          QStringLiteral("Skill 太多了（超过 256 个），AI 助手可能找不到它们，请删减一些。"),
          nullptr));
    }
    if (m.empty) {
      column->addWidget(widgets::hint(
          QStringLiteral("这个文件夹里还没有 Skill。点「新建」会生成 <名称>/SKILL.md 模板。")));
    }
    if (column->count() == 0) return nullptr;
    return box;
  });

  std::vector<widgets::KeyedRows<SkillRowModel>::Row> rows;
  // With a problem the list stays empty, so the sync below removes rows from an earlier model.
  if (!root.problem) {
    std::vector<std::string> packages;
    for (const auto& skill : root.skills) packages.push_back(skill.package);
    // Keys come from the package names rather than positions, so a row can be recognised after
    // skills before it are added or removed. The result runs parallel to root.skills, which is why
    // keys[k] belongs to skill k.
    const auto keys = unique_keys(packages);
    for (std::size_t k = 0; k < root.skills.size(); ++k) {
      rows.push_back({keys[k], SkillRowModel{model.index, k, root.skills[k]}});
    }
  }
  // Hides the box when there are no rows, as its top border would otherwise remain as a stray
  // line. The check has to come before rows is moved from in the next call.
  rows_box_->setVisible(!rows.empty());
  rows_->sync(std::move(rows));
}

QWidget* FolderCard::render_header(const HeaderModel& m) const {
  auto* place = new QWidget;
  auto* lead = widgets::hbox(place, 12);
  widgets::Box* tile = widgets::icon_tile(Icon::book);
  if (!m.ok) dim(tile, 0.5);
  lead->addWidget(tile, 0, Qt::AlignVCenter);
  auto* path = new widgets::ElidedLabel(qs(m.path));
  path->setObjectName(QStringLiteral("gsk-path"));
  style::set_face(path, style::mono_face(12.5));
  widgets::set_ink(path, Role::text);
  // The path takes the spare width and is the part that gets cut when space runs short.
  lead->addWidget(path, 1, Qt::AlignVCenter);
  auto* controls = new QWidget;
  auto* row = widgets::hbox(controls, 12);
  row->addWidget(
      m.ok ? widgets::status_pill(QStringLiteral("%1 个 Skill").arg(m.skills), Tone::Info, false)
           : widgets::status_pill(QStringLiteral("不可用"), Tone::Err, false),
      0, Qt::AlignVCenter);
  // The click handlers run long after this call, when m may be gone, so they hold their own copy
  // of the path and a share of the actions.
  const std::shared_ptr<const CardActions> actions = actions_;
  const std::string folder = m.path;
  // An unavailable folder offers neither creating nor opening; the remove button below is added in
  // both cases, so the folder can still be taken off the list.
  if (m.ok) {
    BtnEl create(numbered("gsk-new", m.index), QStringLiteral("新建"));
    create.kind(BtnKind::Secondary).small().icon(Icon::plus).disabled(m.busy);
    create.on_click([actions, folder] { actions->new_skill(folder); });
    BtnEl open(numbered("gsk-open", m.index), QStringLiteral("打开文件夹"));
    open.kind(BtnKind::Secondary).small().icon(Icon::folder).disabled(m.busy);
    open.on_click([actions, folder] { actions->open(folder); });
    row->addWidget(create.render(), 0, Qt::AlignVCenter);
    row->addWidget(open.render(), 0, Qt::AlignVCenter);
  }
  widgets::IconButton* remove = widgets::icon_btn(numbered("gsk-del", m.index), Icon::trash,
                                                  QStringLiteral("移除这个文件夹"));
  // While busy, the remove button is inactive just as the other two are disabled.
  remove->set_inactive(m.busy);
  QObject::connect(remove, &widgets::Mark::activated, remove,
                   [actions, folder] { actions->remove(folder); });
  row->addWidget(remove, 0, Qt::AlignVCenter);
  auto* header = new widgets::BesideOrBelow(place, controls, 12, Qt::AlignVCenter);
  header->layout()->setContentsMargins(20, 16, 20, 14);
  return header;
}

}  // namespace halvane::ui::pages::skills
