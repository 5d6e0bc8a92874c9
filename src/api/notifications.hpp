#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "api/decode.hpp"
#include "api/error.hpp"
#include "api/json.hpp"

// The account's e-mail notification choice, and the service-wide configuration the core passes
// on: an announcement, the lowest accepted client version and the sign-up policy.
namespace api {

struct NotificationPrefs {
  bool notify_security = false;

  static constexpr std::string_view kName = "NotificationPrefs";
  static constexpr auto fields() {
    return std::tuple{field("notify_security", &NotificationPrefs::notify_security)};
  }
  Json to_json() const;
  bool operator==(const NotificationPrefs&) const = default;
};

struct Announcement {
  std::string text;   // empty: no notice
  std::string level;  // "warn" shows a warning; anything else information

  static constexpr std::string_view kName = "Announcement";
  static constexpr auto fields() {
    return std::tuple{field("text", &Announcement::text), field("level", &Announcement::level)};
  }
  bool operator==(const Announcement&) const = default;
};

// Sign-up policies, compared exactly; any other value means open sign-up.
inline constexpr std::string_view kRegistrationClosed = "closed";
inline constexpr std::string_view kRegistrationAllowlist = "allowlist";
inline constexpr std::string_view kRegistrationInvite = "invite";

struct PublicConfig {
  std::optional<Announcement> announcement;
  std::optional<std::string> min_client_version;
  std::string registration_mode;

  static constexpr std::string_view kName = "PublicConfig";
  static constexpr auto fields() {
    return std::tuple{field("announcement", &PublicConfig::announcement),
                      field("min_client_version", &PublicConfig::min_client_version),
                      field("registration_mode", &PublicConfig::registration_mode)};
  }
  bool operator==(const PublicConfig&) const = default;
};

// `method` ("GET" or "PUT") on /v1/notifications with the body, if any; the reply of a PUT is
// the stored choice.
std::expected<NotificationPrefs, ApiError> notification_prefs(std::string_view method,
                                                              const std::optional<Json>& body);

// GET /v1/public-config.
std::expected<PublicConfig, ApiError> get_public_config();

// `level` of an announcement: exactly "warn".
bool announcement_is_warning(std::string_view level);

}  // namespace api
