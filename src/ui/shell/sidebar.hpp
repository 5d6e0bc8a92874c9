#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "text/tone.hpp"
#include "ui/state/store.hpp"

namespace halvane::ui::shell {

// Running tool calls plus, once this computer is registered and the jobs are loaded, the jobs
// that are queued, running or being stopped (exact status texts).
std::uint64_t active_count(const state::StoreState& state);

// Everything the sidebar shows; it is rebuilt only when this changes.
struct SidebarModel {
  bool collapsed = false;
  state::PageKind page = state::PageKind::Home;
  std::uint64_t active = 0;
  std::string pill_label;
  std::string pill_tooltip;
  text::Tone tone = text::Tone::Neutral;
  std::optional<std::string> offer_version;
  std::optional<std::string> account_email;
  bool dark = false;
  bool operator==(const SidebarModel&) const = default;
};

SidebarModel sidebar_model(const state::StoreState& state);

// Brings a rendered sidebar from one model to another in place when only the count of active
// work changed; false when it has to be rendered anew.
bool update_sidebar(QWidget* sidebar, const SidebarModel& from, const SidebarModel& to);

// The left column: logo, title and version ("app-version"), the connection pill ("conn-pill"),
// the navigation ("nav-主页" …) and the account chip ("me"). 196 px wide, 64 collapsed.
QWidget* render_sidebar(const SidebarModel& model, state::Store& store);

}  // namespace halvane::ui::shell
