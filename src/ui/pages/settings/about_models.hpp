#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api/diagnostics.hpp"
#include "text/value_texts.hpp"
#include "update/update_offer.hpp"

// What the cards of the about tab show, each a plain value built from the section's state; a
// card is built again only when its value changes.
namespace halvane::ui::pages::settings {

struct UpdateCardModel {
  std::optional<std::string> offer_version;
  // The offer's notes, only when they hold more than white space.
  std::optional<std::string> notes;
  // The result line of a check made on this tab.
  std::string note;
  bool checking = false;
  bool up_to_date = false;
  bool operator==(const UpdateCardModel&) const = default;
};

UpdateCardModel update_card_model(const std::optional<update::UpdateOffer>& offer, std::string note,
                                  bool checking, bool up_to_date);

struct VersionsCardModel {
  // None while loading.
  std::optional<api::Diagnostics> diagnostics;
  bool exporting = false;
  bool repairing = false;
  bool operator==(const VersionsCardModel&) const = default;
};

// The core's start-up states as rows; none, and no card, until diagnostics that carry them.
std::optional<std::vector<text::JsonRow>> startup_rows(
    const std::optional<api::Diagnostics>& diagnostics);

}  // namespace halvane::ui::pages::settings
