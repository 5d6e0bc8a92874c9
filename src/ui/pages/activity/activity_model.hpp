#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/pages/activity/call_list.hpp"
#include "ui/parts/call_row.hpp"
#include "ui/state/store.hpp"

// The models of the activity page's parts, each read from the Store's state and the page's own.
namespace halvane::ui::pages::activity {

// The page's own state as its models read it.
struct ListView {
  const ListFreeze& freeze;
  CallFilter filter = CallFilter::All;
  std::string_view search;
  std::optional<std::uint64_t> expanded;
  std::optional<std::uint64_t> baseline;
  const std::set<std::uint64_t>& raw_open;
};

struct TabsModel {
  state::ActivityTab tab = state::ActivityTab::Calls;
  std::size_t calls = 0;
  // Queued, running or asked to stop; 0 unless this computer is registered.
  std::size_t running_jobs = 0;
  bool operator==(const TabsModel&) const = default;
};

TabsModel tabs_model(const state::StoreState& s);

enum class ListState : std::uint8_t { Live, Paused, Waiting };

struct StripModel {
  ListState state = ListState::Live;
  CallCounts counts;
  bool operator==(const StripModel&) const = default;
};

enum class ListBody : std::uint8_t { Loading, Rows, NoMatch, Empty };

struct GroupHeader {
  std::string label;
  std::size_t count = 0;
  bool first = false;
  bool operator==(const GroupHeader&) const = default;
};

// One entry of the list's column: a time group's header or a call's row.
using ListEntry = std::variant<GroupHeader, parts::CallRowModel>;

struct ListRow {
  std::string id;
  ListEntry entry;
};

struct PagerModel {
  bool shown = false;
  std::string summary;
  // Shown after the summary in a fainter ink; empty when there is none.
  std::string note;
  std::uint64_t page = 0;
  std::uint64_t count = 0;
  bool operator==(const PagerModel&) const = default;
};

struct CallsModel {
  bool feed_error = false;
  // The pause button: live, or paused with the count of calls since.
  bool paused = false;
  std::size_t new_calls = 0;
  bool clear_enabled = false;
  CallCounts counts;
  StripModel strip;
  ListBody body = ListBody::Loading;
  std::vector<ListRow> rows;
  PagerModel pager;
  // Pages of the matching calls, 0 when none match.
  std::uint64_t page_count = 0;
};

CallsModel calls_model(const state::StoreState& s, const ListView& view);

}  // namespace halvane::ui::pages::activity
