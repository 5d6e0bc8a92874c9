/*
 * Turns the section's raw values and the Store's status into plain models that render() can
 * compare and draw.
 */
#include "ui/pages/settings/general_models.hpp"

#include "text/service_texts.hpp"

namespace halvane::ui::pages::settings {

PermissionBoxModel permission_box_model(std::int64_t level, bool screen_recording,
                                        bool accessibility) {
  // At level 0 a missing permission stays neutral; from level 1 it warns. Level 1 with
  // accessibility missing gives a warning border, while level 0 gives none.
  const bool needed = level >= 1;
  const text::Tone missing = needed ? text::Tone::Warn : text::Tone::Neutral;
  return {{screen_recording, missing},
          {accessibility, missing},
          needed && !(screen_recording && accessibility)};
}

AdvancedCardModel advanced_card_model(const std::optional<api::Status>& status, bool busy) {
  // An empty status stands in before the first one arrives, so the texts below need no null
  // checks.
  const api::Status none;
  const api::Status& s = status ? *status : none;
  AdvancedCardModel m{text::runtime_readiness_text(s.runtime),
                      text::runtime_state_text(s.server_state),
                      text::runtime_state_text(s.runner_state), std::nullopt, busy};
  if (s.last_message && !s.last_message->empty()) m.last_message = s.last_message;
  return m;
}

}  // namespace halvane::ui::pages::settings
