#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "dev_state.hpp"

// Skills on disk: a folder per skill, named after it, holding SKILL.md whose front matter
// (between "---" lines) declares `name` and `description`; scripts live in its scripts/ folder.
namespace devcore::skills {

struct Listing {
  Json skills = Json::array();  // ProjectSkill records, by folder name
  bool exists = false;
  bool truncated = false;
};

// The skills of one folder. Two skills that declare the same name are both in conflict.
Listing list(const std::filesystem::path& dir);

// Why `name` cannot be a skill's folder name, or nothing when it can.
std::optional<std::string> name_problem(std::string_view name);

// Writes <dir>/<name>/SKILL.md with this content; refuses a name that is taken or unsafe.
// The error is the sentence for the user.
std::expected<std::filesystem::path, std::string> write_skill(const std::filesystem::path& dir,
                                                              std::string_view name,
                                                              std::string_view content);

// The SKILL.md a new skill starts with.
std::string new_skill_text(std::string_view name, std::string_view description);

}  // namespace devcore::skills
