#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "api/activity.hpp"
#include "api/projects.hpp"

// Which calls the call lists show and count, and when their rows name a project.
namespace halvane::ui::parts {

// The calls that are not bookkeeping calls, in the list's order.
std::vector<const api::CallEvent*> visible_calls(const std::vector<api::CallEvent>& calls);

// While the pointer rests on a call list, calls newer than the newest one of that moment wait
// and the time groups keep that moment's labels, so that no row moves under the pointer.
struct CallHold {
  std::uint64_t newest = 0;
  std::int64_t now_ms = 0;
};

CallHold hold_calls(const std::vector<api::CallEvent>& calls, std::int64_t now_ms);

// The calls a held list shows, in order; all of them without a hold.
std::vector<const api::CallEvent*> held_calls(const std::vector<const api::CallEvent*>& calls,
                                              const std::optional<CallHold>& hold);

// Tells how many new calls wait for the pointer to leave the list.
QString held_calls_text(std::size_t held);

// The calls name at least two different non-empty projects.
bool several_projects(const std::vector<const api::CallEvent*>& calls);

// The project chip of a row: only among calls of several projects, and only for a call that
// names one.
std::optional<QString> call_chip(const api::CallEvent& call, bool several_projects,
                                 const std::optional<std::vector<api::Project>>& projects);

}  // namespace halvane::ui::parts
