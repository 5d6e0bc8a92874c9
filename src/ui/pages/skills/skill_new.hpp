#pragma once

#include <QPointer>
#include <QWidget>
#include <expected>
#include <string>

#include "api/error.hpp"
#include "api/skills.hpp"
#include "ui/parts/modal_form.hpp"
#include "ui/state/store.hpp"

class QLineEdit;

namespace halvane::ui::pages::skills {

class Skills;

// The modal that creates one empty skill, from a name and a one-line description, in one
// global skill folder. The core writes the folder and its SKILL.md; while it works the modal is
// locked, and a refusal comes back as the core's message with the texts kept.
class SkillNew : public parts::ModalForm {
  Q_OBJECT
 public:
  // "gsk-new-modal"; `page` is reloaded after a created skill while it still exists.
  SkillNew(state::Store& store, Skills* page, std::string root, QWidget* parent = nullptr);
  ~SkillNew() override;

  // The save button's action, Enter's too: nothing while busy or with a blank field.
  void create();

 private:
  void submit() override { create(); }
  bool can_submit() const override;
  void on_created(std::expected<api::CreatedSkill, api::ApiError> result);
  std::string trimmed_name() const;
  std::string trimmed_description() const;

  QPointer<Skills> page_;
  std::string root_;
  QLineEdit* name_input_;
  QLineEdit* description_input_;
};

}  // namespace halvane::ui::pages::skills
