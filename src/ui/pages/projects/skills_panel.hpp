#pragma once

#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "api/error.hpp"
#include "api/json.hpp"
#include "api/skills.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/keyed_rows.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QLineEdit;
class QVBoxLayout;

namespace widgets {
class Box;
class Button;
class Pager;
}  // namespace widgets

namespace halvane::ui::pages::projects {

// One skill row as drawn; `position` is its place on the shown page.
struct SkillRowModel {
  api::ProjectSkill skill;
  std::size_t position = 0;
  bool operator==(const SkillRowModel&) const = default;
};

// A project's own skills under its row: the list with each skill's state, ten a page, a form
// that creates a skill from a name and a description, and the folder opened on this computer.
// The core does all file work; a new panel starts empty and loads at once.
class SkillsPanel : public QWidget {
  Q_OBJECT
 public:
  SkillsPanel(state::Store& store, std::string project_id, QWidget* parent = nullptr);
  ~SkillsPanel() override;

  void request_project_skills_list();
  void request_skill_folder_open();
  // Does nothing while a create runs or while the name or the description is blank.
  void request_project_skill_create();
  void toggle_form();
  void close_form();
  void set_page(std::uint64_t page);

  const std::string& error() const { return error_; }
  const std::optional<api::ProjectSkills>& skills() const { return skills_; }
  bool busy() const { return busy_; }
  bool form_open() const { return form_open_; }
  std::uint64_t page() const { return page_; }
  QLineEdit* name_input() const { return name_input_; }
  QLineEdit* description_input() const { return description_input_; }

 private:
  // What stands between the form and the rows.
  struct ListHead {
    bool loaded = false;
    bool truncated = false;
    bool empty = false;
    bool exists = false;
    bool operator==(const ListHead&) const = default;
  };

  void on_skills_loaded(std::expected<api::ProjectSkills, api::ApiError> result);
  void on_folder_opened(std::expected<api::Json, api::ApiError> result);
  void on_skill_created(std::expected<api::CreatedSkill, api::ApiError> result);
  bool can_create() const;

  void render();
  QWidget* build_form();
  static QWidget* render_list_head(const ListHead& head);

  state::Store* store_;
  std::string project_id_;
  std::string error_;
  std::optional<api::ProjectSkills> skills_;
  std::uint64_t page_ = 0;
  bool busy_ = false;
  bool form_open_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  widgets::Button* open_;
  widgets::Button* new_;
  widgets::ModelSection<std::string> error_section_;
  QWidget* form_;
  QLineEdit* name_input_;
  QLineEdit* description_input_;
  widgets::Button* create_;
  widgets::ModelSection<ListHead> list_head_;
  widgets::Box* rows_box_;
  std::unique_ptr<widgets::KeyedRows<SkillRowModel>> rows_;
  widgets::Pager* pager_;
};

}  // namespace halvane::ui::pages::projects
