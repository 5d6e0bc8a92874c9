/*
 * Gathers packages and declared names into one set, so a text shared by several skills is kept
 * once; absent roots give an empty set.
 */
#include "text/skill_names.hpp"

#include "base/unicode.hpp"

namespace text {

std::unordered_set<std::string> skill_names_collect(
    const std::optional<std::vector<api::SkillRoot>>& roots) {
  std::unordered_set<std::string> names;
  if (!roots) return names;
  for (const auto& root : *roots) {
    for (const auto& skill : root.skills) {
      names.insert(lower_case(skill.package));
      if (skill.name) names.insert(lower_case(trim_white_space(*skill.name)));
    }
  }
  return names;
}

}  // namespace text
