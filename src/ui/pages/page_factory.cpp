#include "ui/pages/page_factory.hpp"

#include "ui/pages/home/home.hpp"

namespace halvane::ui::pages {
namespace {

using state::PageKind;

// One line per page: `case PageKind::Home: return std::make_unique<Home>(store);`. A page that is
// not built yet has no line.
std::unique_ptr<QWidget> page_widget(PageKind kind, state::Store& store) {
  switch (kind) {
    case PageKind::Home:
      return std::make_unique<Home>(store);
    default:
      return nullptr;
  }
}

}  // namespace

PageKind page_kind_from(std::uint8_t value) {
  return value > std::uint8_t(PageKind::Settings) ? PageKind::Settings : PageKind(value);
}

PageView create_page(PageKind kind, state::Store& store) {
  const PageKind page = page_kind_from(std::uint8_t(kind));
  return PageView{page, page_widget(page, store)};
}

std::unique_ptr<QWidget> create_onboarding_page(state::Store& store) {
  (void)store;
  return std::make_unique<QWidget>();
}

StatusLevel classify_status(const api::Status& status, const std::optional<api::Account>& account,
                            bool hold_current) {
  if (hold_current) return status.logged_in ? StatusLevel::Held : StatusLevel::SignedOut;
  if (!status.logged_in) return StatusLevel::SignedOut;
  if (status.device_registered) return StatusLevel::Registered;
  const bool limit_zero = account && account->device_limit == 0;
  const bool full =
      account && account->device_limit > 0 && account->devices_count >= account->device_limit;
  switch (api::bind_state_of(status.bind)) {
    case api::BindState::Failed:
      return StatusLevel::BindFailed;
    case api::BindState::Checking:
    case api::BindState::Retrying:
      return StatusLevel::Binding;
    case api::BindState::NotBound:
      if (limit_zero) return StatusLevel::NoDevicesAllowed;
      return full ? StatusLevel::Full : StatusLevel::NotBound;
    case api::BindState::QuotaFull:
      return limit_zero ? StatusLevel::NoDevicesAllowed : StatusLevel::Full;
    case api::BindState::Other:
      break;
  }
  return StatusLevel::NotBound;
}

}  // namespace halvane::ui::pages
