/*
 * Runs the projects page: it holds the list, the query, the page number, the rename and the open
 * panel, and draws them from one model. Handlers change these fields and request a render, and
 * `render` brings the widgets in line. Lists come from the page's own reads or from the Store. A
 * change sets `busy_` through `begin_change`, its result handler clears it, and a success reads
 * the list again. The side panel is a single widget that moves between its row and the page, so
 * the order of steps in `render` matters.
 */
#include "ui/pages/projects/projects.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/state/request_chain.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/pager.hpp"
#include "ui/widgets/pickers.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text_input.hpp"

namespace halvane::ui::pages::projects {
namespace {

using widgets::qs;

widgets::BoxLook card_look() {
  widgets::BoxLook look;
  look.fill = widgets::Fill{style::Role::panel};
  look.border = style::Role::border;
  look.radius = 14;
  look.clip = true;
  return look;
}

widgets::BoxLook list_rows_look() {
  widgets::BoxLook look;
  look.border = style::Role::border;
  look.border_sides = widgets::kTop;
  return look;
}

// For `Rows` it returns null, as the rows box is shown instead.
QWidget* render_placeholder(ListBody body) {
  switch (body) {
    case ListBody::Loading:
      return widgets::empty_state("加载中…");
    case ListBody::Empty:
      return widgets::empty_hero(
          style::Icon::folder, "还没有项目",
          QStringLiteral(
              "点右上角「添加项目」选择一个代码文件夹，AI 助手就能在里面读写文件、运行命令。"),
          nullptr);
    case ListBody::NoMatch:
      return widgets::empty_hero(style::Icon::search, "没有匹配的项目",
                                 QStringLiteral("换个关键词试试。"), nullptr);
    case ListBody::Rows:
      break;
  }
  return nullptr;
}

QWidget* render_error(const std::string& error) {
  if (error.empty()) return nullptr;
  QWidget* callout = widgets::callout(style::Tone::Err, qs(error), nullptr);
  callout->setObjectName("proj-error");
  return callout;
}

}  // namespace

// The revisions start at the Store's present values, so only changes made after this point count
// as news.
Projects::Projects(state::Store& store, QWidget* parent)
    : QWidget(parent),
      store_(&store),
      seen_escape_revision_(store.state().escape_count),
      seen_projects_revision_(store.state().projects_revision),
      renders_(this, [this] { render(); }) {
  setObjectName("projects");
  column_ = widgets::vbox(this);

  auto* actions = new QWidget;
  auto* action_row = widgets::hbox(actions, 8);
  // Only the id and label are set here; `render_header_buttons` adds icon, state and click handler
  // on each render.
  refresh_ = widgets::BtnEl("proj-refresh", "刷新").render();
  add_ = widgets::BtnEl("proj-add", "添加项目").render();
  action_row->addWidget(refresh_);
  action_row->addWidget(add_);
  column_->addWidget(widgets::page_header_actions(
      "项目",
      QStringLiteral("AI 助手只能使用这里添加的文件夹。改名只影响显示；停用后 AI "
                     "助手暂时不能使用该项目，随时可以重新启用。"),
      actions));

  auto* card = new widgets::Box(card_look());
  card->setObjectName("proj-card");
  card_column_ = widgets::vbox(card);
  list_header_ = new QWidget;
  auto* header_row = widgets::hbox(list_header_, 12, {20, 16, 20, 0});
  QWidget* title = widgets::section_title(QString{});
  // `section_title` must contain a QLabel: `findChild` returns null without one, and the result is
  // used at once.
  count_title_ = title->findChild<QLabel*>();
  count_title_->setObjectName("proj-count");
  header_row->addWidget(title, 1);
  search_input_ = widgets::search_input("proj-search", "按名称或路径搜索");
  search_input_->setFixedWidth(240);
  search_input_->setMinimumWidth(150);
  header_row->addWidget(search_input_, 0, Qt::AlignTop);
  card_column_->addWidget(list_header_);
  rows_box_ = new widgets::Box(list_rows_look());
  rows_box_->setObjectName("proj-rows");
  // The first function builds a row and the second updates an existing one in place. All rows
  // share the one set of actions captured here.
  rows_ = std::make_unique<widgets::KeyedRows<ProjectRowModel>>(
      widgets::vbox(rows_box_),
      [actions = row_actions()](const ProjectRowModel& m) { return new ProjectRow(actions, m); },
      [](QWidget* row, const ProjectRowModel&, const ProjectRowModel& to) {
        static_cast<ProjectRow*>(row)->show_model(to);
        return true;
      });
  card_column_->addWidget(rows_box_);
  pager_ = widgets::pager("proj-pager", QString{}, 0, 0, false, false,
                          [this](std::uint64_t page) { set_page(page); });
  card_column_->addWidget(pager_);
  column_->addWidget(card);
  column_->addStretch(1);

  connect(search_input_, &QLineEdit::textChanged, this, [this] {
    // A new query starts from the first page, as the old number may not exist any more: page index
    // 2 of 25 projects is past the end once only 4 match.
    page_ = 0;
    renders_.request();
  });
  connect(store_, &state::Store::changed, this, [this] { sync_from_store(); });
  // The page draws its loading state until this read sets `projects_`.
  request_projects_list();
  render();
}

Projects::~Projects() = default;

// Leaves `busy_` alone, so projects can still be changed while a read is running.
void Projects::request_projects_list() {
  state::spawn_request(
      this, [] { return api::list_projects(); },
      [](Projects& page, std::expected<api::ProjectList, api::ApiError> result) {
        page.apply_project_list_result(std::move(result));
      });
}

void Projects::apply_project_list_result(std::expected<api::ProjectList, api::ApiError> result) {
  if (result) {
    error_.clear();
    projects_ = std::move(result->projects);
    // Passes the fresh list to the Store, so that its other readers see the same projects.
    store_->share_projects(*projects_);
  } else {
    error_ = result.error().message;
    // A failed first read leaves an empty list, so the page stops loading and shows the error.
    // After a failed later read the old list stays on screen.
    if (!projects_) projects_.emplace();
  }
  renders_.request();
}

// Each result handler of a change must set `busy_` back to false, on failure too. Otherwise the
// header buttons stay disabled, renames are refused and lists from the Store are passed over.
void Projects::begin_change() {
  busy_ = true;
  error_.clear();
  renders_.request();
}

void Projects::pick_folder() {
  widgets::pick_folder(this, true,
                       [](Projects& page, const QString& path) { page.add_picked_folder(path); });
}

// The page turns busy here, once a path has arrived, and not while the folder is being chosen.
void Projects::add_picked_folder(const QString& path) {
  begin_change();
  state::spawn_request(
      this, [path = path.toStdString()] { return api::add_project(path); },
      [](Projects& page, std::expected<api::Project, api::ApiError> result) {
        page.on_project_added(std::move(result));
      });
}

void Projects::on_project_added(std::expected<api::Project, api::ApiError> result) {
  busy_ = false;
  if (result) {
    store_->push_toast("已添加项目", state::ToastKind::Success);
    // The new project is not appended by hand; the list read puts it in its proper place.
    request_projects_list();
  } else {
    error_ = result.error().message;
  }
  renders_.request();
}

// A list that changed in the Store while the page was busy or editing a name stays unseen until
// the next change or the page's own next read.
void Projects::sync_from_store() {
  const state::StoreState& s = store_->state();
  if (s.projects_revision != seen_projects_revision_) {
    // Marked as seen before the check below, so a list that is passed over is not tried again at
    // each later Store change.
    seen_projects_revision_ = s.projects_revision;
    if (!busy_ && !renaming_ && s.projects) {
      projects_ = s.projects;
      error_.clear();
      renders_.request();
    }
  }
  // A counter rather than a flag, so each new press is noticed once. It closes the editor, but a
  // rename already sent goes on.
  if (s.escape_count != seen_escape_revision_) {
    seen_escape_revision_ = s.escape_count;
    renaming_.reset();
    renders_.request();
  }
}

void Projects::set_page(std::uint64_t page) {
  page_ = page;
  renders_.request();
}

void Projects::render() {
  render_header_buttons();
  // Index 1 puts the error between the page header and the card; an empty text gives no widget.
  error_section_.place(column_, 1, error_, render_error);
  const std::string query = search_input_->text().toStdString();
  const std::optional<std::string> panel_project =
      open_panel_ ? std::optional<std::string>(open_panel_->project_id) : std::nullopt;
  // The inputs hold references, so the query and the panel's project are locals that live through
  // the call.
  const ProjectsModel m =
      projects_model({projects_, query, page_, busy_, renaming_, rename_text_, panel_project,
                      open_panel_ ? std::optional<PanelKind>(open_panel_->kind) : std::nullopt});

  list_header_->setVisible(m.total > 0);
  count_title_->setText(QStringLiteral("共 %1 个项目").arg(m.total));
  search_input_->setVisible(m.search_shown);
  // Index 1 is the place between the list header and the rows box.
  placeholder_.place(card_column_, 1, m.body, render_placeholder);
  rows_box_->setVisible(m.body == ListBody::Rows);
  std::vector<widgets::KeyedRows<ProjectRowModel>::Row> rows;
  // Keyed by project id, so a row's widget follows its project when the order changes.
  for (const ProjectRowModel& row : m.rows) rows.push_back({row.project.id, row});
  // Must run before the sync: a row widget that is deleted takes its children along, and the panel
  // with its contents would be lost. `place_panel` runs after it, when the new row exists.
  keep_panel_from(m.rows);
  rows_->sync(std::move(rows));
  place_panel();
  pager_->setVisible(m.window.count >= 2);
  pager_->set_state(QStringLiteral("共 %1 个").arg(m.matches), m.window.shown, m.window.count,
                    false);
}

// Moves the panel back to the page, hidden, when its project is not among the coming rows, for
// example after turning the page or typing a query. It stays alive and returns when its row does.
void Projects::keep_panel_from(const std::vector<ProjectRowModel>& rows) {
  if (!panel_view_ || panel_view_->parentWidget() == this) return;
  const bool row_stays = std::ranges::any_of(
      rows, [&](const ProjectRowModel& row) { return row.project.id == open_panel_->project_id; });
  if (row_stays) return;
  panel_view_->hide();
  panel_view_->setParent(this);
}

void Projects::place_panel() {
  if (!panel_view_) return;
  // With no row for the project the panel waits on the page; with one, the row takes it and shows
  // it.
  if (auto* row = static_cast<ProjectRow*>(rows_->widget(open_panel_->project_id))) {
    row->host_panel(panel_view_);
  } else {
    keep_panel_from({});
  }
}

// Runs on each render because the disabled state is part of the button's description, so a change
// of `busy_` needs a new one.
void Projects::render_header_buttons() {
  refresh_->set_el(widgets::BtnEl("proj-refresh", "刷新")
                       .icon(style::Icon::refresh)
                       .kind(widgets::BtnKind::Secondary)
                       .disabled(busy_)
                       .on_click([this] { request_projects_list(); }));
  add_->set_el(widgets::BtnEl("proj-add", "添加项目")
                   .icon(style::Icon::plus)
                   .kind(widgets::BtnKind::Primary)
                   .disabled(busy_)
                   .on_click([this] { pick_folder(); }));
}

}  // namespace halvane::ui::pages::projects
