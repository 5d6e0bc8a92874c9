/*
 * Checks two small pure mappings: from a core status, an optional account and a hold flag to a
 * status level, and from a stored number to a page kind. The first runs from a table in which each
 * row builds its inputs afresh, so rows do not affect one another. Many rows match more than one
 * rule on purpose, which pins down the order of the rules.
 */
#include <gtest/gtest.h>

#include "ui/pages/page_factory.hpp"
#include "ui/state/status_level.hpp"

namespace {

using halvane::ui::pages::page_kind_from;
using halvane::ui::state::classify_status;
using halvane::ui::state::PageKind;
using halvane::ui::state::StatusLevel;

struct Case {
  const char* name;
  bool logged_in;
  bool registered;
  const char* bind;
  // The limit comes first and the count second; nullopt means that no account is known, which is
  // not the same as a limit of 0.
  std::optional<std::pair<std::int64_t, std::int64_t>> limit_and_count;
  bool hold;
  StatusLevel expected;
};

TEST(ClassifyStatus, FirstMatchingRuleDecides) {
  using L = StatusLevel;
  // Being signed out beats registration and a hold, a hold beats registration, and registration
  // beats a failed bind. For not_bound the numbers decide: 3 of 3 is full, a limit of 0 means no
  // slots, and -1 with 5 devices counts as no limit reached. quota_full is full even at 1 of 5,
  // and only a limit of 0 changes that.
  const Case cases[] = {
      {"signed out even when registered", false, true, "", std::nullopt, false, L::SignedOut},
      {"signed in and registered", true, true, "failed", std::nullopt, false, L::Registered},
      {"hold while signed in", true, true, "", std::nullopt, true, L::SignedInHere},
      {"hold while signed out", false, false, "", std::nullopt, true, L::SignedOut},
      {"retrying", true, false, "retrying", std::nullopt, false, L::Connecting},
      {"checking", true, false, "checking", std::nullopt, false, L::Connecting},
      {"failed", true, false, "failed", std::nullopt, false, L::Failed},
      {"case matters", true, false, "Failed", std::nullopt, false, L::Other},
      {"not bound, no account", true, false, "not_bound", std::nullopt, false, L::Other},
      {"not bound, full", true, false, "not_bound", std::pair{3, 3}, false, L::DevicesFull},
      {"not bound, limit zero", true, false, "not_bound", std::pair{0, 0}, false, L::NoDeviceSlots},
      {"not bound, room left", true, false, "not_bound", std::pair{3, 2}, false, L::Other},
      {"not bound, negative limit", true, false, "not_bound", std::pair{-1, 5}, false, L::Other},
      {"quota full, no account", true, false, "quota_full", std::nullopt, false, L::DevicesFull},
      {"quota full, limit zero", true, false, "quota_full", std::pair{0, 0}, false,
       L::NoDeviceSlots},
      {"quota full, room left", true, false, "quota_full", std::pair{5, 1}, false, L::DevicesFull},
      {"unknown state", true, false, "bound", std::nullopt, false, L::Other},
  };
  for (const Case& c : cases) {
    api::Status status;
    status.logged_in = c.logged_in;
    status.device_registered = c.registered;
    status.bind.state = c.bind;
    std::optional<api::Account> account;
    // The account is created only for rows with numbers, so the others pass an empty optional and
    // not an account full of defaults.
    if (c.limit_and_count) {
      account.emplace();
      account->device_limit = c.limit_and_count->first;
      account->devices_count = c.limit_and_count->second;
    }
    EXPECT_EQ(classify_status(status, account, c.hold), c.expected) << c.name;
  }
}

TEST(PageKindFrom, ValuesAboveSettingsNameSettings) {
  EXPECT_EQ(page_kind_from(0), PageKind::Home);
  EXPECT_EQ(page_kind_from(4), PageKind::Skills);
  // 5 is the first number that gives Settings, and 255 is the largest a std::uint8_t can hold.
  for (int v : {5, 6, 255}) EXPECT_EQ(page_kind_from(std::uint8_t(v)), PageKind::Settings) << v;
}

}  // namespace
