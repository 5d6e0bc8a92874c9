#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The lower part of the address card of the device tab: what stands below the address box.
namespace halvane::ui::pages::settings {

struct AddressCardModel {
  bool has_address = false;
  bool account_address_supported = false;
  bool account_scope = false;
  // The expiry as shown, and whether it has passed (an expiry that does not parse never has).
  std::optional<std::string> expiry;
  bool expired = false;
  bool busy = false;
  bool registered = false;
  bool can_reset_address = true;
  bool operator==(const AddressCardModel&) const = default;
};

struct AddressCardFacts {
  bool has_address = false;
  bool account_address_supported = false;
  bool account_scope = false;
  const std::optional<std::string>& expires_at;
  bool busy = false;
  bool registered = false;
  bool can_reset_address = true;
};
AddressCardModel address_card_model(const AddressCardFacts& facts, std::int64_t now_ms);

struct AddressCardActions {
  std::function<void()> reconnect;
  std::function<void()> rotate;
};
QWidget* render_address_card_tail(const AddressCardModel& m, const AddressCardActions& actions);

}  // namespace halvane::ui::pages::settings
