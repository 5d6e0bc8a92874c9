#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/tone.hpp"
#include "ui/state/store.hpp"

namespace halvane::ui::shell {

// The notices above the page, in this order; each is there only while its condition holds.
struct BannerModel {
  // The service's announcement, unless empty or dismissed with exactly this text.
  std::optional<std::string> announcement;
  text::Tone announcement_tone = text::Tone::Info;
  // The version this run updated to, with its notes.
  std::optional<std::pair<std::string, std::optional<std::string>>> just_updated;
  // The offered version, while its dialog is closed and the bar not hidden.
  std::optional<std::string> offer_version;
  bool operator==(const BannerModel&) const = default;
};

// Warn only for exactly "warn".
text::Tone announcement_tone(std::string_view level);

BannerModel banner_model(const state::StoreState& state);

// The callouts of the model, with their buttons ("ann-ok", "just-updated-ok", "upd-bar-go",
// "upd-bar-hide").
std::vector<QWidget*> render_banners(const BannerModel& model, state::Store& store);

}  // namespace halvane::ui::shell
