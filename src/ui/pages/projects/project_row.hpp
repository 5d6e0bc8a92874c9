#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/pages/projects/project_list_model.hpp"
#include "ui/widgets/model_section.hpp"

class QGraphicsOpacityEffect;
class QLabel;
class QVBoxLayout;

namespace widgets {
class Box;
class Button;
class ElidedLabel;
class IconButton;
class Switch;
}  // namespace widgets

namespace halvane::ui::pages::projects {

// What a row's controls ask of the page. Each click hands over the project as the row last
// drew it, so an action works on what the user saw even when the list moved meanwhile.
struct RowActions {
  std::function<void(const api::Project&)> start_rename;
  std::function<void()> save_rename;
  std::function<void()> cancel_rename;
  std::function<void(const QString&)> rename_edited;
  // The text the editor opens with, and whether it takes the keyboard focus.
  std::function<QString()> rename_text;
  std::function<bool()> take_rename_focus;
  // With `enabled` as drawn.
  std::function<void(const api::Project&, bool)> toggle;
  std::function<void(const api::Project&)> prompt;
  std::function<void(const api::Project&, PanelKind)> open_panel;
  std::function<void(const api::Project&)> remove;
};

// One project row ("proj-<n>") with the slot for its side panel under it. It keeps its widgets
// across renders and updates them in place; only the name line is built again, when the editor
// opens or closes, or the name changes while it is closed.
class ProjectRow : public QWidget {
  Q_OBJECT
 public:
  ProjectRow(std::shared_ptr<const RowActions> actions, const ProjectRowModel& model);

  void show_model(const ProjectRowModel& model);
  // Shows the page's open side panel under the row; the row takes it over.
  void host_panel(QWidget* panel);
  // The open rename editor's input; none while the name shows.
  QLineEdit* rename_input() const { return rename_input_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The name, or the editor in its place.
  struct NameLine {
    bool editing = false;
    std::string name;
    bool operator==(const NameLine&) const = default;
  };
  // The state pills.
  struct Pills {
    std::int64_t active_jobs = 0;
    bool enabled = false;
    bool connected = false;
    bool operator==(const Pills&) const = default;
  };
  QWidget* render_name_line(const NameLine& line);
  QWidget* render_editor();
  static QWidget* render_pills(const Pills& pills);
  void build_actions(QWidget* actions);
  void update_controls();
  void set_hovered(bool hovered);

  std::shared_ptr<const RowActions> actions_;
  ProjectRowModel model_;
  bool hovered_ = false;

  QVBoxLayout* column_;
  widgets::Box* row_;
  QGraphicsOpacityEffect* tile_fade_;
  QGraphicsOpacityEffect* texts_fade_;
  QVBoxLayout* texts_column_;
  widgets::ModelSection<NameLine> name_line_;
  widgets::ElidedLabel* path_;
  QVBoxLayout* pills_holder_;
  widgets::ModelSection<Pills> pills_;
  widgets::Switch* switch_;
  widgets::Button* prompt_;
  widgets::Button* skill_;
  widgets::Button* memory_;
  widgets::IconButton* remove_;

  // Live only while their line is shown.
  QPointer<widgets::IconButton> rename_;
  QPointer<QGraphicsOpacityEffect> rename_fade_;
  QPointer<QLineEdit> rename_input_;
  QPointer<widgets::IconButton> rename_ok_;
};

}  // namespace halvane::ui::pages::projects
