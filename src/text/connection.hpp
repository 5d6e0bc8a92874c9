#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/status.hpp"
#include "text/tone.hpp"

// What the user reads about remote access: the sidebar pill, the home page's headline and
// callout, the first-run reconnecting line and the menu-bar tooltip.
namespace text {

struct ConnectionText {
  std::string detail;      // one explanatory sentence, may be empty
  std::string_view label;  // short state word
  std::string_view title;  // headline
  Tone tone = Tone::Neutral;
};

enum class DetailCause : std::uint8_t { Reconnecting = 0, BindFailed = 1, Disconnected = 2 };

struct ConnectionDetail {
  std::string text;
  bool show_retry = false;
  bool show_account = false;
  DetailCause cause = DetailCause::Disconnected;
  Tone tone = Tone::Err;
  bool operator==(const ConnectionDetail&) const = default;
};

ConnectionText connection_status(const std::optional<api::Status>& status);

std::string disconnect_reason(const api::Status& status);

// Empty unless the core is binding this computer again.
std::string reconnect_text(const api::Status& status);

// Only a stopped tunnel gives one.
std::optional<ConnectionDetail> connection_detail(const api::Status& status);

// At most 120 characters.
std::string tray_tooltip(const std::optional<api::Status>& status, std::uint64_t running_calls);

}  // namespace text
