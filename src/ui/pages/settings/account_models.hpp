#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/state/store.hpp"

// What the account tab shows, built from the Store's account and the tab's own state.
namespace halvane::ui::pages::settings {

// "3 / 5 台": plain decimals, never grouped.
std::string devices_text(std::int64_t count, std::int64_t limit);

struct AccountCallouts {
  // The tab's own last error: a failed log-out.
  std::string error;
  // The whole sentence about a failed account load.
  std::optional<std::string> load_error;
  bool operator==(const AccountCallouts&) const = default;
};

AccountCallouts account_callouts(const state::StoreState& s, const std::string& error);

// The body of the account card.
struct AccountBody {
  struct Rows {
    std::string email;
    std::string devices;
    bool operator==(const Rows&) const = default;
  };
  // None without an account record.
  std::optional<Rows> rows;
  bool loading = false;
  bool load_failed = false;
  bool busy = false;
  bool operator==(const AccountBody&) const = default;
};

AccountBody account_body(const state::StoreState& s, bool busy);

}  // namespace halvane::ui::pages::settings
