#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/mcp.hpp"
#include "api/projects.hpp"
#include "api/skills.hpp"

// The Markdown text that the user pastes into an assistant so that it can work on one project
// through this computer's MCP address. Built on demand from the core's replies, never stored.
namespace text {

// What the prompt is made of; each field holds the fallback of a read that failed.
struct PromptInputs {
  api::Project project;
  // None when the device read failed or no address is saved; an empty address is still one.
  std::optional<std::string> mcp_url;
  std::vector<api::McpProvider> providers;
  // Only a policy read that says no turns commands off.
  bool commands_allowed = true;
  std::int64_t computer_level = 0;
  // None when the skill read failed.
  std::optional<std::vector<api::ProjectSkill>> skills;
  bool memory_enabled = false;
};

// The services switched on, in the core's order; one that does not say counts as on.
std::vector<const api::McpProvider*> enabled_providers_collect(
    const std::vector<api::McpProvider>& providers);

// The skills an assistant can load: named, without a problem and without a name conflict.
std::vector<const api::ProjectSkill*> prompt_skills_collect(
    const std::vector<api::ProjectSkill>& skills);

// Lines joined by "\n", without one after the last line.
std::string render_project_prompt(const PromptInputs& in);

}  // namespace text
