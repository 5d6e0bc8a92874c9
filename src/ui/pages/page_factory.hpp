#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "api/account.hpp"
#include "api/status.hpp"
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

// The first-run flow, shown instead of the pages until the user is signed in and registered.
std::unique_ptr<QWidget> create_onboarding_page(state::Store& store);

// How far sign-in and registration have come; the first-run flow picks its step from it.
enum class StatusLevel : std::uint8_t {
  SignedOut = 0,
  Binding = 1,
  BindFailed = 2,
  NotBound = 3,
  Full = 4,
  NoDevicesAllowed = 5,
  Registered = 6,
  Held = 7,
};

// `hold_current`: the first-run flow holds the window for the current sign-in.
StatusLevel classify_status(const api::Status& status, const std::optional<api::Account>& account,
                            bool hold_current);

}  // namespace halvane::ui::pages
