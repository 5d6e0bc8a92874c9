/*
 * Shows the skills of one project as a paged list, with a form that creates a skill and a button
 * that opens their folder. The constructor builds the fixed widgets once; later changes go into
 * the fields and ask `renders_` for a render, which brings buttons, sections and rows in line with
 * them. Requests carry copies of what they need and hand the result to an `on_...` method, which
 * stores a list or an error. After a successful create or folder opening the list is read again,
 * so the rows come from the core's answer and not from a local guess.
 */
#include "ui/pages/projects/skills_panel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <utility>

#include "base/unicode.hpp"
#include "ui/pages/memory/memory_panel.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/pager.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"
#include "ui/widgets/text_input.hpp"

namespace halvane::ui::pages::projects {
namespace {

using widgets::qs;

constexpr std::size_t kSkillsPerPage = 10;

// The copy into a std::string is made within the same expression, while the temporary from
// toStdString() still lives.
std::string trimmed(const QLineEdit* input) {
  return std::string(text::trim_white_space(input->text().toStdString()));
}

widgets::BoxLook form_look() {
  widgets::BoxLook look;
  look.border = style::Role::border;
  look.radius = 12;
  return look;
}

widgets::BoxLook panel_rows_look() {
  widgets::BoxLook look;
  look.fill = widgets::Fill{style::Role::panel};
  look.border = style::Role::border;
  look.radius = 12;
  // Clipping keeps the rows inside the rounded corners of the box.
  look.clip = true;
  return look;
}

QWidget* render_skill_row(const SkillRowModel& m) {
  widgets::Box* row =
      widgets::list_row(QStringLiteral("sk-row-%1").arg(m.position), m.position == 0);
  // An unchecked cast: it holds only as long as list_row lays its row out with a QHBoxLayout.
  auto* layout = static_cast<QHBoxLayout*>(row->layout());
  layout->setSpacing(12);
  layout->setContentsMargins(14, 10, 14, 10);
  auto* texts = new QWidget;
  auto* lines = widgets::vbox(texts, 2);
  const api::ProjectSkill& s = m.skill;
  // A skill without a name goes by its package, which is also its row key in render().
  QLabel* title = widgets::plain_label(qs(s.name.value_or(s.package)));
  title->setObjectName("sk-title");
  style::set_face(title, {13, 500});
  widgets::set_ink(title, style::Role::text);
  lines->addWidget(title);
  QLabel* description = widgets::plain_label(qs(s.description.value_or("—")));
  description->setObjectName("sk-desc");
  style::set_face(description, {12.5});
  description->setWordWrap(true);
  widgets::set_ink(description, style::Role::text_muted);
  lines->addWidget(description);
  widgets::grows(texts);
  layout->addWidget(texts, 1, Qt::AlignVCenter);
  // One pill a row, the most telling first: a skill with both a problem and a name conflict shows
  // the problem's text, and the "ready" pill needs both to be absent.
  QWidget* pill = s.problem ? widgets::status_pill(qs(*s.problem), style::Tone::Warn, false)
                  : s.conflict
                      ? widgets::status_pill("重名，AI 助手找不到它", style::Tone::Warn, false)
                      : widgets::status_pill("可用", style::Tone::Ok, false);
  pill->setObjectName("sk-pill");
  layout->addWidget(pill, 0, Qt::AlignVCenter);
  return row;
}

}  // namespace

SkillsPanel::SkillsPanel(state::Store& store, std::string project_id, QWidget* parent)
    : QWidget(parent),
      store_(&store),
      project_id_(std::move(project_id)),
      renders_(this, [this] { render(); }) {
  setObjectName("sk-panel");
  auto* buttons = new QWidget;
  auto* button_row = widgets::hbox(buttons, 6);
  // The buttons start bare; render() gives them their icon, kind, disabled state and click
  // handler.
  open_ = widgets::BtnEl("sk-open", "打开文件夹").render();
  new_ = widgets::BtnEl("sk-new", "新建").render();
  button_row->addWidget(open_);
  button_row->addWidget(new_);
  widgets::Box* frame = memory::project_panel_frame(
      "sk-frame", "项目 Skill",
      QStringLiteral("放在项目里的 .agents/skills 文件夹中，只对这个项目生效，改完立即生效。AI "
                     "助手只会阅读，不会运行其中的脚本。可以写本项目的约定、常用命令、该用哪个 MCP "
                     "服务。这个文件夹会随项目一起提交到 git。"),
      buttons);
  widgets::vbox(this)->addWidget(frame);
  // Sections are later placed in this layout by index, so a change in what the frame puts before
  // them shifts the indices used in render().
  column_ = static_cast<QVBoxLayout*>(frame->layout());

  // Must come before render(), which reads the two inputs through can_create() and sets up
  // `create_`.
  form_ = build_form();
  column_->addWidget(form_);
  rows_box_ = new widgets::Box(panel_rows_look());
  rows_box_->setObjectName("sk-rows");
  rows_ = std::make_unique<widgets::KeyedRows<SkillRowModel>>(widgets::vbox(rows_box_),
                                                              render_skill_row);
  column_->addWidget(rows_box_);
  pager_ = widgets::pager("sk-pager", QString{}, 0, 0, false, false,
                          [this](std::uint64_t page) { set_page(page); });
  column_->addWidget(pager_);
  request_project_skills_list();
  // Called directly and not through `renders_`, so the panel is complete, in its loading state,
  // when the constructor returns.
  render();
}

SkillsPanel::~SkillsPanel() = default;

QWidget* SkillsPanel::build_form() {
  auto* form = new widgets::Box(form_look());
  form->setObjectName("sk-form");
  auto* column = widgets::vbox(form, 12, {14, 14, 14, 14});
  name_input_ = widgets::text_input("sk-name", "build-guide");
  description_input_ = widgets::text_input("sk-description", "构建、测试和发布本项目的步骤");
  column->addWidget(widgets::form_field_pair(
      {"名称", name_input_,
       QStringLiteral("同时作为文件夹名；起个直白的名字，AI 助手会按名字找到它。")},
      {"说明", description_input_, QStringLiteral("用一句话告诉 AI 助手什么时候该读它。")}, 14));
  // Each edit asks for a render because the create button is enabled only while both texts are
  // filled.
  for (QLineEdit* input : {name_input_, description_input_}) {
    connect(input, &QLineEdit::textChanged, this, [this] { renders_.request(); });
    connect(input, &QLineEdit::returnPressed, this, [this] { request_project_skill_create(); });
  }
  auto* buttons = new QWidget;
  auto* button_row = widgets::hbox(buttons, 8);
  button_row->addStretch(1);
  button_row->addWidget(widgets::BtnEl("sk-cancel", "取消")
                            .kind(widgets::BtnKind::Secondary)
                            .small()
                            .on_click([this] { close_form(); })
                            .render());
  create_ = widgets::BtnEl("sk-create", "创建").render();
  button_row->addWidget(create_);
  column->addWidget(buttons);
  return form;
}

void SkillsPanel::request_project_skills_list() {
  // The id is copied into the request, so the call does not read the panel's fields while it runs.
  state::spawn_request(
      this, [id = project_id_] { return api::list_project_skills(id); },
      [](SkillsPanel& panel, std::expected<api::ProjectSkills, api::ApiError> result) {
        panel.on_skills_loaded(std::move(result));
      });
}

void SkillsPanel::on_skills_loaded(std::expected<api::ProjectSkills, api::ApiError> result) {
  if (result) {
    skills_ = std::move(*result);
    error_.clear();
  } else {
    // A failed read leaves `skills_` as it was, so an earlier list stays on the page under the
    // error.
    error_ = result.error().message;
  }
  renders_.request();
}

void SkillsPanel::request_skill_folder_open() {
  error_.clear();
  renders_.request();
  state::spawn_request(
      this, [id = project_id_] { return api::open_project_skills(id); },
      [](SkillsPanel& panel, std::expected<api::Json, api::ApiError> result) {
        panel.on_folder_opened(std::move(result));
      });
}

void SkillsPanel::on_folder_opened(std::expected<api::Json, api::ApiError> result) {
  if (result) {
    // Opening can create the folder, which changes the `exists` flag behind the empty list's text,
    // hence the new read.
    request_project_skills_list();
  } else {
    error_ = result.error().message;
  }
  renders_.request();
}

// Texts are trimmed before the test, so a name of three spaces counts as blank.
bool SkillsPanel::can_create() const {
  return !busy_ && !trimmed(name_input_).empty() && !trimmed(description_input_).empty();
}

void SkillsPanel::request_project_skill_create() {
  // The Enter key in either input comes here without passing the create button, so its disabled
  // state alone would not stop a second create or a blank name.
  if (!can_create()) return;
  busy_ = true;
  error_.clear();
  renders_.request();
  // Name and description are taken now, trimmed; typing in the form while the request runs does
  // not change what is created.
  state::spawn_window_request(
      window(), this,
      [id = project_id_, name = trimmed(name_input_), description = trimmed(description_input_)] {
        return api::create_project_skill(id, name, description);
      },
      [](SkillsPanel& panel, std::expected<api::CreatedSkill, api::ApiError> result, QWidget&) {
        panel.on_skill_created(std::move(result));
      });
}

void SkillsPanel::on_skill_created(std::expected<api::CreatedSkill, api::ApiError> result) {
  // Cleared on success and failure alike, or the panel's buttons would stay disabled after an
  // error.
  busy_ = false;
  if (result) {
    store_->push_toast(qs("已创建「" + result->name + "」，打开文件夹编辑 SKILL.md 即可"),
                       state::ToastKind::Success);
    // Only a success empties and hides the form; after a failure the texts stay, ready for another
    // try.
    name_input_->clear();
    description_input_->clear();
    form_open_ = false;
    request_project_skills_list();
  } else {
    error_ = result.error().message;
  }
  renders_.request();
}

void SkillsPanel::toggle_form() {
  form_open_ = !form_open_;
  if (form_open_) name_input_->setFocus();
  renders_.request();
}

// Only hides the form: the typed texts stay and are there when it is opened again.
void SkillsPanel::close_form() {
  form_open_ = false;
  renders_.request();
}

// The number is stored as given. render() derives the shown range from it each time and does not
// write it back, so `page_` can differ from the page the pager shows.
void SkillsPanel::set_page(std::uint64_t page) {
  page_ = page;
  renders_.request();
}

// Static and built from `head` alone, so two equal heads give the same widget and nothing else can
// make it stale.
QWidget* SkillsPanel::render_list_head(const ListHead& head) {
  if (!head.loaded) return widgets::empty_state("加载中…");
  // A loaded list with rows and no truncation needs nothing between form and rows.
  if (!head.truncated && !head.empty) return nullptr;
  auto* holder = new QWidget;
  auto* column = widgets::vbox(holder);
  if (head.truncated) {
    QWidget* warning = widgets::callout(
        style::Tone::Warn,
        QStringLiteral("Skill 太多了（超过 256 个），AI 助手可能找不到它们，请删减一些。"),
        nullptr);
    warning->setObjectName("sk-truncated");
    column->addWidget(warning);
  }
  if (head.empty) {
    QLabel* none = widgets::hint(
        head.exists ? QStringLiteral("还没有 Skill。")
                    : QStringLiteral("还没有 Skill。文件夹会在新建或打开时自动创建。"));
    none->setObjectName("sk-empty");
    column->addSpacing(10);
    column->addWidget(none);
  }
  return holder;
}

void SkillsPanel::render() {
  open_->set_el(widgets::BtnEl("sk-open", "打开文件夹")
                    .icon(style::Icon::external)
                    .kind(widgets::BtnKind::Secondary)
                    .small()
                    .disabled(busy_)
                    .on_click([this] { request_skill_folder_open(); }));
  new_->set_el(widgets::BtnEl("sk-new", "新建")
                   .icon(style::Icon::plus)
                   .kind(widgets::BtnKind::Primary)
                   .small()
                   .disabled(busy_)
                   .on_click([this] { toggle_form(); }));
  // The error goes at 1 and the list head at 3, which leaves 2 to the form. Adding a widget higher
  // in this column means changing both numbers.
  error_section_.place(column_, 1, error_, [](const std::string& error) -> QWidget* {
    if (error.empty()) return nullptr;
    QWidget* callout = widgets::callout(style::Tone::Err, qs(error), nullptr);
    callout->setObjectName("sk-error");
    return callout;
  });
  form_->setVisible(form_open_);
  create_->set_el(widgets::BtnEl("sk-create", "创建")
                      .kind(widgets::BtnKind::Primary)
                      .small()
                      .disabled(!can_create())
                      .on_click([this] { request_project_skill_create(); }));

  // Before the first answer n is 0, the same as for an empty list; the `loaded` and `empty` flags
  // below tell the two apart.
  const std::size_t n = skills_ ? skills_->skills.size() : 0;
  list_head_.place(column_, 3,
                   ListHead{skills_.has_value(), skills_ && skills_->truncated, skills_ && n == 0,
                            skills_ && skills_->exists},
                   render_list_head);
  const widgets::PageWindow window = widgets::page_window(n, page_, kSkillsPerPage);
  std::vector<widgets::KeyedRows<SkillRowModel>::Row> rows;
  // Relies on page_window giving size 0 for n = 0, since `skills_` may hold nothing then.
  for (std::size_t i = 0; i < window.size; ++i) {
    const api::ProjectSkill& skill = skills_->skills[window.first + i];
    // The key is the package, the position counts from the top of the page: with window.first at
    // 20, skills[20] is drawn at position 0 and gets the first row's look.
    rows.push_back({skill.package, {skill, i}});
  }
  rows_->sync(std::move(rows));
  // Without rows the box would still draw its border and fill, so it is hidden.
  rows_box_->setVisible(n > 0);
  pager_->setVisible(window.count >= 2);
  pager_->set_state(QStringLiteral("共 %1 个").arg(n), window.shown, window.count, false);
}

}  // namespace halvane::ui::pages::projects
