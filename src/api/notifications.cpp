/*
 * Reads and changes the e-mail notification choice and fetches the public configuration, each as
 * one request decoded into its record.
 */
#include "api/notifications.hpp"

#include "api/request.hpp"

namespace api {

// The key has to match the one in fields(), because the reply to a PUT is decoded through that
// list.
Json NotificationPrefs::to_json() const { return Json{{"notify_security", notify_security}}; }

std::expected<NotificationPrefs, ApiError> notification_prefs(std::string_view method,
                                                              const std::optional<Json>& body) {
  return request_record<NotificationPrefs>(method, "/v1/notifications", body,
                                           kDefaultReadTimeoutSecs);
}

std::expected<PublicConfig, ApiError> get_public_config() {
  return request_record<PublicConfig>("GET", "/v1/public-config", std::nullopt,
                                      kDefaultReadTimeoutSecs);
}

// Case counts, so "Warn" gives false.
bool announcement_is_warning(std::string_view level) { return level == "warn"; }

}  // namespace api
