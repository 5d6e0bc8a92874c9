/*
 * Maps a page kind to a newly built widget bound to the Store, and builds the first-run flow
 * separately. create_page first passes the kind through page_kind_from, then returns the resulting
 * kind with its widget, so the two agree. The caller owns the widgets through unique_ptr.
 */
#include "ui/pages/page_factory.hpp"

#include "ui/pages/activity/activity.hpp"
#include "ui/pages/home/home.hpp"
#include "ui/pages/mcp/mcp.hpp"
#include "ui/pages/onboarding/onboarding.hpp"
#include "ui/pages/projects/projects.hpp"
#include "ui/pages/settings/settings.hpp"
#include "ui/pages/skills/skills.hpp"

namespace halvane::ui::pages {
namespace {

using state::PageKind;

// One line per page: `case PageKind::Home: return std::make_unique<Home>(store);`. A page that is
// not built yet has no line.
std::unique_ptr<QWidget> page_widget(PageKind kind, state::Store& store) {
  switch (kind) {
    case PageKind::Home:
      return std::make_unique<Home>(store);
    case PageKind::Activity:
      return std::make_unique<activity::Activity>(store);
    case PageKind::Projects:
      return std::make_unique<projects::Projects>(store);
    case PageKind::Mcp:
      return std::make_unique<mcp::Mcp>(store);
    case PageKind::Skills:
      return std::make_unique<skills::Skills>(store);
    case PageKind::Settings:
      return std::make_unique<settings::Settings>(store);
    // A kind without a line yields null, which create_page passes on in its PageView.
    default:
      return nullptr;
  }
}

}  // namespace

// Values above Settings fall back to Settings, so this relies on Settings being the last kind; a
// page added after it would be turned into Settings.
PageKind page_kind_from(std::uint8_t value) {
  return value > std::uint8_t(PageKind::Settings) ? PageKind::Settings : PageKind(value);
}

PageView create_page(PageKind kind, state::Store& store) {
  const PageKind page = page_kind_from(std::uint8_t(kind));
  return PageView{page, page_widget(page, store)};
}

std::unique_ptr<QWidget> create_onboarding_page(state::Store& store, bool preview) {
  return std::make_unique<Onboarding>(store, preview);
}

}  // namespace halvane::ui::pages
