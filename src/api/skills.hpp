#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/decode.hpp"
#include "api/error.hpp"
#include "api/json.hpp"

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

// The skills of a project's own skills folder.
struct ProjectSkills {
  std::string dir;
  bool exists = false;
  bool truncated = false;
  std::vector<ProjectSkill> skills;

  static constexpr std::string_view kName = "ProjectSkills";
  static constexpr auto fields() {
    return std::tuple{field("dir", &ProjectSkills::dir), field("exists", &ProjectSkills::exists),
                      field("truncated", &ProjectSkills::truncated),
                      field("skills", &ProjectSkills::skills)};
  }
  bool operator==(const ProjectSkills&) const = default;
};

struct GlobalSkills {
  std::vector<SkillRoot> roots;  // in the core's order
  // The skill list as assistants are shown it when they connect; empty until the core made it.
  std::string agent_hint;

  static constexpr std::string_view kName = "GlobalSkills";
  static constexpr auto fields() {
    return std::tuple{field("roots", &GlobalSkills::roots),
                      field("agent_hint", &GlobalSkills::agent_hint)};
  }
  bool operator==(const GlobalSkills&) const = default;
};

struct CreatedSkill {
  std::string name;
  std::string path;

  static constexpr std::string_view kName = "CreatedSkill";
  static constexpr auto fields() {
    return std::tuple{field("name", &CreatedSkill::name), field("path", &CreatedSkill::path)};
  }
  bool operator==(const CreatedSkill&) const = default;
};

struct InstalledSkill {
  std::string name;
  std::string path;
  std::string root;           // the skill folder that received it
  bool created_root = false;  // `root` was made as the default folder for this install

  static constexpr std::string_view kName = "InstalledSkill";
  static constexpr auto fields() {
    return std::tuple{field("name", &InstalledSkill::name), field("path", &InstalledSkill::path),
                      field("root", &InstalledSkill::root),
                      field("created_root", &InstalledSkill::created_root)};
  }
  bool operator==(const InstalledSkill&) const = default;
};

// Arguments go into the bodies unchanged; `id` is a project's id, `root` a global folder's path.

// POST /v1/projects/skills/list {"id"}.
std::expected<ProjectSkills, ApiError> list_project_skills(std::string_view id);

// POST /v1/projects/skills/create {"id", "name", "description"}; the name is also the folder's.
std::expected<CreatedSkill, ApiError> create_project_skill(std::string_view id,
                                                           std::string_view name,
                                                           std::string_view description);

// POST /v1/projects/skills/open {"id"}: the core shows the folder to the user.
std::expected<Json, ApiError> open_project_skills(std::string_view id);

// GET /v1/skills/list (read time-out 30 s).
std::expected<GlobalSkills, ApiError> list_global_skills();

// POST /v1/skills/create {"root", "name", "description"}.
std::expected<CreatedSkill, ApiError> create_global_skill(std::string_view root,
                                                          std::string_view name,
                                                          std::string_view description);

// POST /v1/skills/install {"root" (null: the core's default folder), "name", "content"}:
// `content` is the whole SKILL.md.
std::expected<InstalledSkill, ApiError> install_skill(std::optional<std::string_view> root,
                                                      std::string_view name,
                                                      std::string_view content);

// POST /v1/skills/open {"root"}.
std::expected<Json, ApiError> open_skill_root(std::string_view root);

// PUT /v1/skills/roots {"roots": [...]}: the complete new list of global folders, in order.
std::expected<Json, ApiError> set_skill_roots(const std::vector<std::string>& roots);

// The shared second half of both create operations: posts their body to `path`.
std::expected<CreatedSkill, ApiError> create_skill(std::string_view path, const Json& body);

}  // namespace api
