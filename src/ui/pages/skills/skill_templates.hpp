#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "api/error.hpp"
#include "api/skills.hpp"
#include "ui/pages/skills/skill_template_list.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/keyed_rows.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QVBoxLayout;

namespace halvane::ui::pages::skills {

class Skills;

// A template's row in the modal.
enum class TemplateState : std::uint8_t {
  // A skill of this name is in the folders already.
  Added,
  Adding,
  // Another template is being added.
  Waiting,
  Addable,
};

struct TemplateRowModel {
  // Its place in SKILL_TEMPLATES.
  std::size_t index = 0;
  TemplateState state = TemplateState::Addable;
  bool operator==(const TemplateRowModel&) const = default;
};

// The modal that installs built-in skills with one click each, one at a time; the core picks
// the folder and makes its default one when there is none. It never locks: closing it while an
// install runs drops the answer.
class SkillTemplates : public QWidget {
  Q_OBJECT
 public:
  // "gsk-tpl-modal". `existing`: the lower-cased names already in the folders.
  SkillTemplates(state::Store& store, Skills* page, std::unordered_set<std::string> existing,
                 QWidget* parent = nullptr);
  ~SkillTemplates() override;

  // Nothing while another install runs.
  void add(const SkillTemplate& skill);

  const std::string& error() const { return error_; }
  const std::optional<std::string>& adding() const { return adding_; }
  const std::unordered_set<std::string>& existing() const { return existing_; }

 private:
  void on_installed(const SkillTemplate& skill,
                    std::expected<api::InstalledSkill, api::ApiError> result);
  QWidget* render_row(const TemplateRowModel& m);
  void render();

  state::Store* store_;
  QPointer<Skills> page_;
  std::unordered_set<std::string> existing_;
  std::string error_;
  std::optional<std::string> adding_;

  widgets::RenderScheduler renders_;
  QVBoxLayout* body_;
  widgets::ModelSection<std::string> error_section_;
  std::unique_ptr<widgets::KeyedRows<TemplateRowModel>> rows_;
};

}  // namespace halvane::ui::pages::skills
