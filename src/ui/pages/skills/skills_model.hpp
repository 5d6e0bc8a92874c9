#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/skills.hpp"

// What the skills page makes of the core's folder list, as values: a test is a line of input
// and one of output.
namespace halvane::ui::pages::skills {

// The assistants can use it: nothing is wrong with it and no other skill has its name.
bool is_usable(const api::ProjectSkill& skill);

// The loaded folders' paths in list order; none while nothing is loaded.
std::vector<std::string> skill_roots_collect(const std::optional<api::GlobalSkills>& list);

// Why the typed folder (already trimmed) cannot be added, in this order: it is listed already
// (ASCII letters folded), it is not a full path, or no folder is there (a file counts as none).
std::optional<std::string> folder_add_problem(std::string_view typed,
                                              const std::vector<std::string>& listed);

// "共 {} 个文件夹 · {} 个 Skill".
std::string totals_text(const api::GlobalSkills& list);

// The block about the skill list the assistants are shown when they connect.
enum class HintKind : std::uint8_t {
  None,
  // Usable skills, but the core has not made the list yet.
  Missing,
  Shown,
};
struct HintModel {
  HintKind kind = HintKind::None;
  // Trimmed; only while the list is open.
  std::string text;
  bool open = false;
  bool operator==(const HintModel&) const = default;
};
HintModel hint_model(const api::GlobalSkills& list, bool show_hint);

// Row keys from names that may repeat: a repeated name gets its occurrence number appended, so
// every row keeps a key of its own.
std::vector<std::string> unique_keys(const std::vector<std::string>& names);

}  // namespace halvane::ui::pages::skills
