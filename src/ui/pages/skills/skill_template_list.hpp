#pragma once

#include <array>
#include <string_view>

namespace halvane::ui::pages::skills {

// A built-in skill: `id` is its folder name and the name its front matter declares; `body` is
// the whole SKILL.md that is installed.
struct SkillTemplate {
  std::string_view id;
  std::string_view title;
  std::string_view summary;
  std::string_view body;
};

// In the order the templates modal lists them.
extern const std::array<SkillTemplate, 7> SKILL_TEMPLATES;

}  // namespace halvane::ui::pages::skills
