#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "api/activity.hpp"
#include "ui/state/store.hpp"
#include "ui/style/pal.hpp"

// What the home page counts and lists, read from the Store's state.
namespace halvane::ui::pages {

// The calls that are not bookkeeping calls, in the list's order.
std::vector<const api::CallEvent*> visible_calls(const std::vector<api::CallEvent>& calls);

struct StatValue {
  QString value;
  style::Role colour = style::Role::text;
  QString sub;
  bool operator==(const StatValue&) const = default;
};

StatValue calls_stat(const state::StoreState& s);
StatValue jobs_stat(const state::StoreState& s);
StatValue projects_stat(const state::StoreState& s);

// The project chip of a recent call: only when the visible calls name at least two different
// projects, and only for a call that names one.
std::optional<QString> call_chip(const api::CallEvent& call,
                                 const std::vector<const api::CallEvent*>& visible,
                                 const std::optional<std::vector<api::Project>>& projects);

inline constexpr std::size_t kRecentCalls = 6;
inline constexpr std::size_t kRecentJobs = 5;

}  // namespace halvane::ui::pages
