#pragma once

#include <string>

#include "api/projects.hpp"

namespace halvane::ui::pages::projects {

// Reads the six things the prompt is made of from the core, one request after another, and
// builds the text; a failed read takes its fallback and never stops the build. Blocks for up to
// six request time-outs: background only.
std::string build_project_prompt(api::Project project);

}  // namespace halvane::ui::pages::projects
