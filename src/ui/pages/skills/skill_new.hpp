#pragma once

#include <QPointer>
#include <QWidget>
#include <expected>
#include <string>

#include "api/error.hpp"
#include "api/skills.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QLineEdit;
class QVBoxLayout;

namespace widgets {
class Button;
}  // namespace widgets

namespace halvane::ui::pages::skills {

class Skills;

// The modal that creates one empty skill, from a name and a one-line description, in one
// global skill folder. The core writes the folder and its SKILL.md; while it works the modal is
// locked, and a refusal comes back as the core's message with the texts kept.
class SkillNew : public QWidget {
  Q_OBJECT
 public:
  // "gsk-new-modal"; `page` is reloaded after a created skill while it still exists.
  SkillNew(state::Store& store, Skills* page, std::string root, QWidget* parent = nullptr);
  ~SkillNew() override;

  // The save button's action, Enter's too: nothing while busy or with a blank field.
  void create();

  const std::string& error() const { return error_; }
  bool busy() const { return busy_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void on_created(std::expected<api::CreatedSkill, api::ApiError> result);
  std::string trimmed_name() const;
  std::string trimmed_description() const;
  void render();

  state::Store* store_;
  QPointer<Skills> page_;
  std::string root_;
  std::string error_;
  bool busy_ = false;
  bool focused_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* body_;
  widgets::ModelSection<std::string> error_section_;
  QLineEdit* name_input_;
  QLineEdit* description_input_;
  widgets::Button* cancel_;
  widgets::Button* save_;
};

}  // namespace halvane::ui::pages::skills
