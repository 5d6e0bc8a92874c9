#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "ui/state/navigation.hpp"
#include "ui/state/store.hpp"

namespace halvane::ui::pages {

// The view of one page as the shell holds it. `widget` is null for a page that is not built yet;
// the page host then stays empty.
struct PageView {
  state::PageKind kind = state::PageKind::Home;
  std::unique_ptr<QWidget> widget;
};

// Any value above Settings names Settings.
state::PageKind page_kind_from(std::uint8_t value);

// Builds the page's view; it observes the Store and starts its first loads itself.
PageView create_page(state::PageKind kind, state::Store& store);

// The first-run flow, shown instead of the pages until the user is signed in and registered;
// `preview` shows it with sample data and sends nothing.
std::unique_ptr<QWidget> create_onboarding_page(state::Store& store, bool preview);

}  // namespace halvane::ui::pages
