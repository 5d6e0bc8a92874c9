#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/decode.hpp"

namespace api {

// One skill of a project's or a global skill folder.
struct ProjectSkill {
  std::string package;              // the skill's folder name
  std::optional<std::string> name;  // the name the skill declares
  std::optional<std::string> description;
  std::optional<std::string> problem;  // why it cannot be used
  bool conflict = false;               // another skill has the same name
  std::uint64_t scripts = 0;

  static constexpr std::string_view kName = "ProjectSkill";
  static constexpr auto fields() {
    return std::tuple{
        field("package", &ProjectSkill::package),         field("name", &ProjectSkill::name),
        field("description", &ProjectSkill::description), field("problem", &ProjectSkill::problem),
        field("conflict", &ProjectSkill::conflict),       field("scripts", &ProjectSkill::scripts)};
  }
  bool operator==(const ProjectSkill&) const = default;
};

// One global skill folder.
struct SkillRoot {
  std::string path;
  bool ok = false;
  std::optional<std::string> problem;
  bool truncated = false;  // `skills` does not hold every skill of the folder
  std::vector<ProjectSkill> skills;

  static constexpr std::string_view kName = "SkillRoot";
  static constexpr auto fields() {
    return std::tuple{field("path", &SkillRoot::path), field("ok", &SkillRoot::ok),
                      field("problem", &SkillRoot::problem),
                      field("truncated", &SkillRoot::truncated),
                      field("skills", &SkillRoot::skills)};
  }
  bool operator==(const SkillRoot&) const = default;
};

}  // namespace api
