#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/error.hpp"
#include "api/json.hpp"
#include "api/projects.hpp"
#include "ui/pages/projects/project_list_model.hpp"
#include "ui/pages/projects/project_row.hpp"
#include "ui/state/confirmed_outcomes.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/keyed_rows.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace widgets {
class Box;
class Button;
class Pager;
}  // namespace widgets

namespace halvane::ui::pages::projects {

// The projects page: the folders of this computer that assistants may use, with a search from
// eleven projects on, ten rows a page, and everything a row starts (rename, switch, removal,
// prompt, side panels). Every change to a project goes through the core and the list is read
// again after it; `busy` keeps the page to one change at a time.
class Projects : public QWidget {
  Q_OBJECT
 public:
  // The page's one open side panel.
  struct OpenPanel {
    std::string project_id;
    PanelKind kind = PanelKind::Skills;
    bool operator==(const OpenPanel&) const = default;
  };

  explicit Projects(state::Store& store, QWidget* parent = nullptr);
  ~Projects() override;

  // Reads the list; nothing changes on the page until the answer. Loads are not serialised:
  // each answer applies when it comes, the last one wins.
  void request_projects_list();
  void add_picked_folder(const QString& path);

  void start_rename(const api::Project& project);
  void cancel_rename();
  void request_project_rename();
  // `shown_enabled`: the switch as it was drawn.
  void confirm_disable(const api::Project& project, bool shown_enabled);
  void request_project_enabled(const api::Project& project, bool enabled);
  void confirm_remove(const api::Project& project);
  void request_project_prompt(api::Project project);
  // Opens the project's panel of that kind in place of any open one, or closes it when it is
  // the one open.
  void open_project_panels(const api::Project& project, PanelKind kind);
  // The open side panel's view (a SkillsPanel or a MemoryPanel); none while none is open.
  QWidget* panel_view() const { return panel_view_; }
  void set_page(std::uint64_t page);

  const std::string& error() const { return error_; }
  bool busy() const { return busy_; }
  const std::optional<std::vector<api::Project>>& projects() const { return projects_; }
  const std::optional<std::string>& renaming() const { return renaming_; }
  std::uint64_t page() const { return page_; }
  const std::optional<OpenPanel>& open_panel() const { return open_panel_; }
  QLineEdit* search_input() const { return search_input_; }

 private:
  void apply_project_list_result(std::expected<api::ProjectList, api::ApiError> result);
  void on_project_added(std::expected<api::Project, api::ApiError> result);
  void apply_project_rename_result(std::expected<api::Json, api::ApiError> result,
                                   const std::string& name);
  void apply_project_enabled_result(std::expected<api::Json, api::ApiError> result,
                                    const std::string& name, bool enabled);
  void apply_project_remove_result(const state::ProjectRemoval& kept,
                                   std::expected<api::Json, api::ApiError> result);
  void on_prompt_copied(const std::string& text);
  void close_project_panel();
  // Puts the open panel under its project's row, or keeps it aside while the row is not shown.
  void place_panel();
  // Takes the panel off a row that the next list will not show, before the row goes.
  void keep_panel_from(const std::vector<ProjectRowModel>& rows);

  // Starts a change: the page is busy and the last error goes.
  void begin_change();
  void pick_folder();
  void sync_from_store();
  std::shared_ptr<const RowActions> row_actions();
  void render();
  void render_header_buttons();

  state::Store* store_;
  std::optional<std::vector<api::Project>> projects_;
  std::string error_;
  bool busy_ = false;
  std::optional<std::string> renaming_;
  std::string rename_text_;
  bool focus_rename_ = false;
  std::optional<OpenPanel> open_panel_;
  QPointer<QWidget> panel_view_;
  std::uint64_t page_ = 0;
  std::uint64_t seen_escape_revision_;
  std::uint64_t seen_projects_revision_;

  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  widgets::Button* refresh_;
  widgets::Button* add_;
  widgets::ModelSection<std::string> error_section_;
  QWidget* list_header_;
  QLabel* count_title_;
  QLineEdit* search_input_;
  QVBoxLayout* card_column_;
  widgets::ModelSection<ListBody> placeholder_;
  widgets::Box* rows_box_;
  std::unique_ptr<widgets::KeyedRows<ProjectRowModel>> rows_;
  widgets::Pager* pager_;
};

}  // namespace halvane::ui::pages::projects
