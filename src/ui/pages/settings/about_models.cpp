/*
 * Turns the about tab's state into plain values whose comparison decides whether a card is
 * rebuilt.
 */
#include "ui/pages/settings/about_models.hpp"

#include "base/unicode.hpp"

namespace halvane::ui::pages::settings {

UpdateCardModel update_card_model(const std::optional<update::UpdateOffer>& offer, std::string note,
                                  bool checking, bool up_to_date) {
  UpdateCardModel m{std::nullopt, std::nullopt, std::move(note), checking, up_to_date};
  if (!offer) return m;
  m.offer_version = offer->version;
  // The trimmed text serves only for the test; the notes are passed on with their white space.
  if (offer->notes && !text::trim_white_space(*offer->notes).empty()) m.notes = offer->notes;
  return m;
}

std::optional<std::vector<text::JsonRow>> startup_rows(
    const std::optional<api::Diagnostics>& diagnostics) {
  // Both levels can be absent: no diagnostics yet, or diagnostics without start-up states.
  if (!diagnostics || !diagnostics->startup) return std::nullopt;
  return text::flatten_json_rows(*diagnostics->startup);
}

}  // namespace halvane::ui::pages::settings
