#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "api/skills.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/keyed_rows.hpp"
#include "ui/widgets/model_section.hpp"

class QVBoxLayout;

// One global skill folder on the skills page: its path and state, its buttons, and a row per
// skill. Element ids carry the folder's position i: "gsk-new-<i>", "gsk-open-<i>", "gsk-del-<i>"
// and, for its k-th skill, "gskill-<1000·i+k>".
namespace halvane::ui::pages::skills {

struct FolderCardModel {
  std::size_t index = 0;
  api::SkillRoot root;
  bool busy = false;
  bool operator==(const FolderCardModel&) const = default;
};

// What the card's buttons do, each given the folder's path.
struct CardActions {
  std::function<void(const std::string&)> new_skill;
  std::function<void(const std::string&)> open;
  std::function<void(const std::string&)> remove;
};

struct SkillRowModel {
  // The folder's position and the skill's within it.
  std::size_t index = 0;
  std::size_t k = 0;
  api::ProjectSkill skill;
  bool operator==(const SkillRowModel&) const = default;
};

// "gsk-root-<i>".
class FolderCard : public widgets::Box {
  Q_OBJECT
 public:
  FolderCard(const FolderCardModel& model, std::shared_ptr<const CardActions> actions);
  ~FolderCard() override;

  // In place: the header and the notes are built again only when they changed, and the skill
  // rows are kept by folder name.
  void show_model(const FolderCardModel& model);

 private:
  struct HeaderModel {
    std::size_t index = 0;
    std::string path;
    bool ok = false;
    std::size_t skills = 0;
    bool busy = false;
    bool operator==(const HeaderModel&) const = default;
  };
  struct NoteModel {
    std::optional<std::string> problem;
    bool truncated = false;
    bool empty = false;
    bool operator==(const NoteModel&) const = default;
  };

  QWidget* render_header(const HeaderModel& m) const;

  std::shared_ptr<const CardActions> actions_;
  QVBoxLayout* column_;
  QVBoxLayout* body_;
  widgets::ModelSection<HeaderModel> header_;
  widgets::ModelSection<NoteModel> note_;
  QWidget* rows_box_;
  std::unique_ptr<widgets::KeyedRows<SkillRowModel>> rows_;
};

}  // namespace halvane::ui::pages::skills
