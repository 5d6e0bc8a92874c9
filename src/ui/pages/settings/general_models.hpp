#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "api/status.hpp"
#include "text/tone.hpp"
#include "ui/style/theme.hpp"

// What the cards of the general settings tab show, each a plain value built from the section's
// state and the Store's status; a card is built again only when its value changes.
namespace halvane::ui::pages::settings {

struct RunCardModel {
  bool launch_at_login = false;
  // A change of start at login is being written.
  bool launch_busy = false;
  // None until the core's command permission is read; the row stays hidden.
  std::optional<bool> allow_commands;
  bool operator==(const RunCardModel&) const = default;
};

struct PermissionRowModel {
  bool allowed = false;
  // The pill of a missing permission: a warning once the assistants may look at the screen.
  text::Tone missing_tone = text::Tone::Neutral;
  bool operator==(const PermissionRowModel&) const = default;
};

struct PermissionBoxModel {
  PermissionRowModel screen_recording;
  PermissionRowModel accessibility;
  bool warn_border = false;
  bool operator==(const PermissionBoxModel&) const = default;
};

PermissionBoxModel permission_box_model(std::int64_t level, bool screen_recording,
                                        bool accessibility);

struct AdvancedCardModel {
  std::string runtime;
  std::string server;
  std::string runner;
  // Only a status's non-empty last message.
  std::optional<std::string> last_message;
  bool busy = false;
  bool operator==(const AdvancedCardModel&) const = default;
};

// Before the first status every state reads "—".
AdvancedCardModel advanced_card_model(const std::optional<api::Status>& status, bool busy);

}  // namespace halvane::ui::pages::settings
