#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "api/skills.hpp"

namespace text {

// Every text under which a skill of the folders is known, lower-cased: its package as it
// stands, and its declared name trimmed. No folder or skill is skipped, whatever its state.
std::unordered_set<std::string> skill_names_collect(
    const std::optional<std::vector<api::SkillRoot>>& roots);

}  // namespace text
