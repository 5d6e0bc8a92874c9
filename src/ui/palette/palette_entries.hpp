#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/state/navigation.hpp"
#include "ui/state/store.hpp"
#include "ui/style/icon.hpp"
#include "ui/style/theme.hpp"

// What the command palette offers: its entries in their fixed order, the search over them and
// the rows that show them. Pure functions of the Store's state and the query.
namespace halvane::ui::palette {

// Shows a page; without a tab the settings tab stays as it is.
struct Navigate {
  state::PageKind page;
  std::optional<state::SettingsTab> tab;
  bool operator==(const Navigate&) const = default;
};
struct SetTheme {
  style::ThemeMode mode;
  bool operator==(const SetTheme&) const = default;
};
struct ToggleSidebar {
  bool operator==(const ToggleSidebar&) const = default;
};
// Opened only after the link check.
struct OpenUrl {
  std::string url;
  bool operator==(const OpenUrl&) const = default;
};
struct ShowUpdate {
  bool operator==(const ShowUpdate&) const = default;
};
using PaletteCommand = std::variant<Navigate, SetTheme, ToggleSidebar, OpenUrl, ShowUpdate>;

inline constexpr std::string_view kGroupPages = "页面";
inline constexpr std::string_view kGroupSettings = "设置";
inline constexpr std::string_view kGroupProjects = "项目";
inline constexpr std::string_view kGroupActions = "操作";

struct PaletteEntry {
  std::string_view group;
  style::Icon icon;
  std::string title;
  std::optional<std::string> subtitle;
  // Lower-cased "title subtitle keywords", what a query is matched against.
  std::string search_text;
  PaletteCommand command;
  bool operator==(const PaletteEntry&) const = default;
};

// Appends an entry; the keywords go into its search text only.
void add_entry(std::vector<PaletteEntry>& list, std::string_view group, style::Icon icon,
               std::string title, std::optional<std::string> subtitle, std::string_view keywords,
               PaletteCommand command);

// Texts that the window's frame owns: the Account tab's label and the sidebar key's label.
struct PaletteLabels {
  std::string account_title;
  std::string sidebar_key;
};

// At most this many entries are shown, and on an empty query at most this many projects.
inline constexpr std::size_t kMaxShownEntries = 40;
inline constexpr std::size_t kMaxProjectsUnqueried = 6;

// Every entry the state offers, in display order: pages, settings tabs, projects, actions.
std::vector<PaletteEntry> all_palette_entries(const state::StoreState& state,
                                              const PaletteLabels& labels);

// The query's terms: split at any Unicode white space, empty pieces dropped, lower-cased.
std::vector<std::string> palette_query_terms(std::string_view query);

// The entries that hold every term of the query, in order, at most kMaxShownEntries; with no
// terms every entry, but only the first kMaxProjectsUnqueried projects.
std::vector<PaletteEntry> filter_palette_entries(std::vector<PaletteEntry> all,
                                                 std::string_view query);

inline std::vector<PaletteEntry> palette_entries(const state::StoreState& state,
                                                 const PaletteLabels& labels,
                                                 std::string_view query) {
  return filter_palette_entries(all_palette_entries(state, labels), query);
}

// A line of the shown list: a group's heading, or the entry at this index of the filtered list.
struct PaletteHeading {
  std::string_view group;
  bool operator==(const PaletteHeading&) const = default;
};
struct PaletteItem {
  std::size_t index;
  bool operator==(const PaletteItem&) const = default;
};
using PaletteRow = std::variant<PaletteHeading, PaletteItem>;

// A heading wherever the group changes, the first entry's included.
std::vector<PaletteRow> palette_rows(const std::vector<PaletteEntry>& entries);

// The highlight moved by `step`, wrapping at both ends; `count` is at least 1.
std::size_t step_selection(std::size_t selected, int step, std::size_t count);

}  // namespace halvane::ui::palette
