#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/activity.hpp"
#include "api/projects.hpp"

// What the activity page's call list shows: the chosen chip and search over the calls, the
// counts, and the copy of the list that pausing or paging keeps still.
namespace halvane::ui::pages::activity {

// The chips' codes.
enum class CallFilter : std::uint8_t {
  Commands = 0,
  Files = 1,
  Search = 2,
  Other = 3,
  All = 4,
  Failed = 6
};

inline constexpr std::size_t kPageSize = 50;

// The chip decides first; then every search term must occur in the call's summary, tool,
// project, project label or message.
bool call_matches_filter(CallFilter filter, const std::vector<std::string>& terms,
                         const std::optional<std::vector<api::Project>>& projects,
                         const api::CallEvent& call);

std::vector<const api::CallEvent*> collect_matching_calls(
    const std::vector<const api::CallEvent*>& calls, CallFilter filter,
    const std::vector<std::string>& terms,
    const std::optional<std::vector<api::Project>>& projects);

struct CallCounts {
  std::size_t total = 0;
  // By category: commands, files, search, other.
  std::array<std::size_t, 4> categories{};
  std::size_t failed = 0;
  std::size_t running = 0;
  std::size_t ok = 0;
  bool operator==(const CallCounts&) const = default;
};

CallCounts count_calls(const std::vector<const api::CallEvent*>& calls);

// Live (no copy), paused by the button (a copy, not `paged`) or paused by paging (a copy,
// `paged`). The copy is the whole list, bookkeeping calls included.
struct ListFreeze {
  std::optional<std::vector<api::CallEvent>> frozen;
  bool paged = false;
  std::uint64_t page = 0;
};

// The pause button: takes a copy, or drops it and goes back to the first page.
void toggle_pause(ListFreeze& freeze, const std::vector<api::CallEvent>& calls);

// Leaving the first page keeps the list still; coming back to it goes live again only when
// paging was what stopped it.
void set_page(ListFreeze& freeze, std::uint64_t requested, std::uint64_t page_count,
              const std::vector<api::CallEvent>& calls);

// Live calls newer than the newest call of the copy; 0 without a copy.
std::size_t new_calls_since_pause(const ListFreeze& freeze,
                                  const std::vector<const api::CallEvent*>& live);

}  // namespace halvane::ui::pages::activity
