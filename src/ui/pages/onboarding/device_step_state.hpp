#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/account.hpp"
#include "api/status.hpp"
#include "ui/state/status_level.hpp"
#include "ui/state/store.hpp"

// What the device step shows, derived anew at every render from the Store or a preview case.
namespace halvane::ui::pages {

struct DeviceStepState {
  api::Status status;
  state::StatusLevel level = state::StatusLevel::SignedOut;
  std::optional<api::Account> account;
  bool operator==(const DeviceStepState&) const = default;
};

DeviceStepState derive_state(const state::StoreState& store);

inline constexpr std::uint8_t kPreviewCases = 6;
// The chip label of a preview case.
std::string_view preview_case_label(std::uint8_t preview_case);
DeviceStepState preview_state(std::uint8_t preview_case);
// A sample binding; only "retrying" counts down, from 30 s.
api::BindStatus preview_bind(std::string state, std::optional<std::string> kind,
                             std::optional<std::string> message);

// Trimmed; "我的电脑" when empty; at most 64 characters.
std::string device_name(std::string_view typed);

// The line beside the spinner while the core checks the binding.
std::string checking_line(const api::Status& status);

// The quota screen of levels 4 and 5.
struct QuotaScreen {
  std::string title;
  std::string body;
  std::optional<std::string> hint;
  // Level 5: the body is a warning and there is no form.
  bool no_slots = false;
  bool register_enabled = false;
  bool operator==(const QuotaScreen&) const = default;
};
QuotaScreen quota_screen(const DeviceStepState& state, bool idle);

}  // namespace halvane::ui::pages
