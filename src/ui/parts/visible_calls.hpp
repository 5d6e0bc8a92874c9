#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "api/activity.hpp"
#include "api/projects.hpp"

// Which calls the call lists show and count, and when their rows name a project.
namespace halvane::ui::parts {

// The calls that are not bookkeeping calls, in the list's order.
std::vector<const api::CallEvent*> visible_calls(const std::vector<api::CallEvent>& calls);

// The calls name at least two different non-empty projects.
bool several_projects(const std::vector<const api::CallEvent*>& calls);

// The project chip of a row: only among calls of several projects, and only for a call that
// names one.
std::optional<QString> call_chip(const api::CallEvent& call, bool several_projects,
                                 const std::optional<std::vector<api::Project>>& projects);

}  // namespace halvane::ui::parts
