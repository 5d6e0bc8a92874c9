#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "api/activity.hpp"
#include "ui/state/store.hpp"
#include "ui/style/pal.hpp"

// What the home page counts and lists, read from the Store's state.
namespace halvane::ui::pages {

struct StatValue {
  QString value;
  style::Role colour = style::Role::text;
  QString sub;
  bool operator==(const StatValue&) const = default;
};

StatValue calls_stat(const state::StoreState& s);
StatValue jobs_stat(const state::StoreState& s);
StatValue projects_stat(const state::StoreState& s);

inline constexpr std::size_t kRecentCalls = 6;
inline constexpr std::size_t kRecentJobs = 5;

}  // namespace halvane::ui::pages
