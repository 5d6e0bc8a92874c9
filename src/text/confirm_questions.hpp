#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/devices.hpp"
#include "api/mcp.hpp"
#include "api/projects.hpp"
#include "api/skills.hpp"

// The yes/no questions asked before an action that removes something, widens or narrows what
// the assistants may do, or disturbs the connection. Each is built from the values the user
// clicked on, so the question names exactly what the action will touch.
namespace text {

struct Question {
  std::string title;
  std::string body;
  std::string label;
  // The confirm button is drawn as dangerous.
  bool danger = false;

  bool operator==(const Question&) const = default;
};

Question reset_address_question();
Question reconnect_device_question();
// `used` and `allowed` are the account's computer changes of the last 30 days, when known;
// `address_kept` says the account's computers share one MCP address.
Question device_delete_question(const api::DeviceItem& row, std::optional<std::int64_t> used,
                                std::optional<std::int64_t> allowed, bool address_kept);
Question mcp_delete_question(const api::McpProvider& service);
Question project_disable_question(const api::Project& project);
Question project_remove_question(std::string_view name);
Question memory_delete_question(std::string_view path);
// `loaded` is the page's skill list, when it has one.
Question skill_folder_remove_question(const std::optional<api::GlobalSkills>& loaded,
                                      std::string_view path);
Question computer_level_question(std::int64_t level);
Question disable_commands_question();
Question repair_service_question();
Question clear_calls_question();
// A job without a project is asked about without naming one.
Question stop_job_question(std::string_view project);
Question logout_question();

}  // namespace text
