#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/state/store.hpp"
#include "ui/style/icon.hpp"

namespace halvane::ui::shell {

class Shell;

// The key of a shortcut as labels and tooltips show it: "⌘K" on macOS, "Ctrl+K" elsewhere.
QString shortcut_label(char letter);

// The settings tab's label as the settings page shows it.
QString settings_tab_label(state::SettingsTab tab);

struct Breadcrumb {
  std::optional<QString> group;
  QString title;
  bool operator==(const Breadcrumb&) const = default;
};
Breadcrumb breadcrumb(state::PageKind page, state::SettingsTab tab);

// The theme button: what it shows and which theme index (0 system, 1 light, 2 dark) a click sets,
// so that every click changes what the window looks like.
struct ThemeToggle {
  style::Icon icon;
  QString label;
  style::ThemeMode next;
};
ThemeToggle theme_toggle(std::string_view theme, bool palette_dark);

// The search control is a box from this content width on, an icon button below it.
inline constexpr int kWideSearchWidth = 900;

struct TopBarModel {
  bool collapsed = false;
  Breadcrumb crumb;
  bool wide = false;
  std::string theme;
  bool dark = false;
  bool operator==(const TopBarModel&) const = default;
};
TopBarModel top_bar_model(const state::StoreState& state, int content_width);

// 48 px: the sidebar toggle ("collapse"), the breadcrumb, the search control ("search-trigger")
// and the theme toggle ("theme-toggle"). `open_palette` runs for the search control.
QWidget* render_top_bar(const TopBarModel& model, state::Store& store,
                        std::function<void()> open_palette);

}  // namespace halvane::ui::shell
