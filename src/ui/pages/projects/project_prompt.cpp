/*
 * Collects the prompt's inputs one read at a time and renders them to text. Each result is stored
 * only if its read succeeded; otherwise the field keeps the default it has in `PromptInputs`.
 */
#include "ui/pages/projects/project_prompt.hpp"

#include "api/devices.hpp"
#include "api/mcp.hpp"
#include "api/memory.hpp"
#include "api/permissions.hpp"
#include "api/skills.hpp"
#include "text/project_prompt.hpp"

namespace halvane::ui::pages::projects {

std::string build_project_prompt(api::Project project) {
  text::PromptInputs in;
  // Comes first because the skills read below takes the id from `in.project`; the parameter is
  // moved from here on.
  in.project = std::move(project);
  if (auto device = api::get_device()) in.mcp_url = std::move(device->mcp_url);
  if (auto providers = api::list_mcp_providers()) in.providers = std::move(*providers);
  if (const auto allowed = api::get_policy()) in.commands_allowed = *allowed;
  if (const auto level = api::get_computer_level()) in.computer_level = *level;
  if (auto skills = api::list_project_skills(in.project.id)) in.skills = std::move(skills->skills);
  if (const auto memory = api::get_memory(std::nullopt)) in.memory_enabled = memory->enabled;
  return text::render_project_prompt(in);
}

}  // namespace halvane::ui::pages::projects
