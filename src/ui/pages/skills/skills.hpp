#pragma once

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
#include "api/skills.hpp"
#include "ui/pages/skills/folder_card.hpp"
#include "ui/pages/skills/skills_model.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/keyed_rows.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace widgets {
class Button;
}  // namespace widgets

namespace halvane::ui::pages::skills {

// The global skills page: the skill folders the core offers to every project, each with its
// skills and problems, the list the assistants are shown, and adding, opening and removing
// folders. The folder list lives in the core and is replaced there as a whole; `busy` keeps the
// page to one save at a time, while reloads run freely and the last answer wins.
class Skills : public QWidget {
  Q_OBJECT
 public:
  explicit Skills(state::Store& store, QWidget* parent = nullptr);
  ~Skills() override;

  void reload();
  // Checks the typed folder and saves the list with it appended.
  void add_folder();
  // Only fills the input.
  void on_folder_picked(const QString& path);
  void open_folder(const std::string& path);
  void confirm_remove_folder(const std::string& path);
  void save_roots(std::vector<std::string> roots, std::string success);
  void open_templates();
  void open_new_skill(const std::string& root);
  void toggle_hint();

  const std::string& error() const { return error_; }
  const std::optional<api::GlobalSkills>& list() const { return list_; }
  bool busy() const { return busy_; }
  bool show_hint() const { return show_hint_; }

 private:
  enum class Body : std::uint8_t { Loading, Empty, Folders };

  void on_list_loaded(std::expected<api::GlobalSkills, api::ApiError> result);
  void on_roots_saved(const std::string& success, std::expected<api::Json, api::ApiError> result);
  void on_folder_added(std::expected<api::Json, api::ApiError> result);
  void on_folder_opened(std::expected<api::Json, api::ApiError> result);
  // A save starts: the page is busy and the last error goes.
  void begin_save();
  void pick_folder();
  std::string typed_folder() const;
  std::shared_ptr<const CardActions> card_actions();

  void render();
  QWidget* render_header(bool disabled);
  QWidget* render_hint(const std::optional<HintModel>& hint);
  QWidget* render_body(Body body);
  QWidget* build_add_section();

  state::Store* store_;
  std::string error_;
  std::optional<api::GlobalSkills> list_;
  bool show_hint_ = false;
  bool busy_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  widgets::ModelSection<bool> header_;
  widgets::ModelSection<std::string> error_section_;
  widgets::ModelSection<std::optional<HintModel>> hint_section_;
  widgets::ModelSection<Body> body_section_;
  QLabel* totals_;
  std::unique_ptr<widgets::KeyedRows<FolderCardModel>> cards_;
  QLineEdit* folder_input_;
  widgets::Button* browse_;
  widgets::Button* add_;
};

}  // namespace halvane::ui::pages::skills
