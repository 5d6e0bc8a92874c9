/*
 * Derives what the skills page shows from the core's list, without touching any widget or keeping
 * state between calls. The page's render() takes its totals, hint model and card keys from here,
 * and add_folder() asks here whether a typed path can be added. Only that check looks at the disk.
 */
#include "ui/pages/skills/skills_model.hpp"

#include <algorithm>
#include <filesystem>
#include <map>

#include "base/unicode.hpp"

namespace halvane::ui::pages::skills {

bool is_usable(const api::ProjectSkill& skill) { return !skill.problem && !skill.conflict; }

// Keeps the list's order and any duplicates, so positions match list->roots. No list gives the
// same empty result as a list without folders.
std::vector<std::string> skill_roots_collect(const std::optional<api::GlobalSkills>& list) {
  std::vector<std::string> paths;
  if (!list) return paths;
  for (const auto& root : list->roots) paths.push_back(root.path);
  return paths;
}

std::optional<std::string> folder_add_problem(std::string_view typed,
                                              const std::vector<std::string>& listed) {
  if (std::ranges::any_of(listed, [&](const std::string& path) {
        return text::same_ignoring_ascii_case(path, typed);
      })) {
    return "这个文件夹已经在列表里了";
  }
  // No "~" expansion: the core would take it literally.
  if (!typed.starts_with('/')) return "请填完整路径（从盘符或根目录开始）";
  std::error_code error;
  // The error_code overload does not throw; a path that cannot be examined yields false and is
  // reported as not existing.
  if (!std::filesystem::is_directory(std::filesystem::path(typed), error)) {
    return "文件夹不存在：" + std::string(typed);
  }
  return std::nullopt;
}

// Counts every skill, those with a problem or conflict included: folders with 3 and 2 skills give
// 2 folders and 5 skills.
std::string totals_text(const api::GlobalSkills& list) {
  std::size_t skills = 0;
  for (const auto& root : list.roots) skills += root.skills.size();
  return "共 " + std::to_string(list.roots.size()) + " 个文件夹 · " + std::to_string(skills) +
         " 个 Skill";
}

HintModel hint_model(const api::GlobalSkills& list, bool show_hint) {
  const bool usable = std::ranges::any_of(list.roots, [](const api::SkillRoot& root) {
    return std::ranges::any_of(root.skills, is_usable);
  });
  // An empty hint is worth a warning only if some skill is usable; with none usable it is
  // expected, and the next line returns the default model.
  if (usable && list.agent_hint.empty()) return {HintKind::Missing, {}, false};
  if (list.agent_hint.empty()) return {};
  // While folded the model leaves the text out, so a changed hint does not alter it.
  if (!show_hint) return {HintKind::Shown, {}, false};
  return {HintKind::Shown, std::string(text::trim_white_space(list.agent_hint)), true};
}

// The first use of a name is its own key and later ones get a NUL and a counter: "a", "b", "a"
// become "a", "b" and "a", NUL, "1".
std::vector<std::string> unique_keys(const std::vector<std::string>& names) {
  std::map<std::string, std::size_t> seen;
  std::vector<std::string> keys;
  keys.reserve(names.size());
  for (const auto& name : names) {
    const std::size_t n = seen[name]++;
    // A NUL never occurs in a path or a folder name, so no key can take another's.
    keys.push_back(n == 0 ? name : name + '\0' + std::to_string(n));
  }
  return keys;
}

}  // namespace halvane::ui::pages::skills
