// The account's notification choice and the public configuration against the development core.
#include "account_session.hpp"
#include "api/notifications.hpp"

namespace {

class DevCoreSettings : public e2e::AccountSession {};

TEST_F(DevCoreSettings, NotificationChoiceBelongsToTheSignedInAccount) {
  start();
  // Signed out, reading and writing are both refused with 401, so there is no choice kept without
  // an account.
  const auto signed_out = api::notification_prefs("GET", std::nullopt);
  ASSERT_FALSE(signed_out.has_value());
  EXPECT_EQ(signed_out.error().status, 401);
  EXPECT_EQ(api::notification_prefs("PUT", api::NotificationPrefs{false}.to_json()).error().status,
            401);

  sign_up();
  // A new account starts with security notices on; the tests below depend on turning that off.
  EXPECT_TRUE(api::notification_prefs("GET", std::nullopt).value().notify_security);
  EXPECT_FALSE(api::notification_prefs("PUT", api::NotificationPrefs{false}.to_json())
                   .value()
                   .notify_security);
  // The string "false" is not the boolean false: it must be refused with 400 rather than
  // converted.
  const auto wrong = api::notification_prefs("PUT", api::Json{{"notify_security", "false"}});
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().status, 400);

  // No new sign-in follows, so both the session and the stored false have to survive the restart.
  start();
  EXPECT_FALSE(api::notification_prefs("GET", std::nullopt).value().notify_security)
      << "the choice outlives a restart";
}

TEST_F(DevCoreSettings, PublicConfigurationCarriesTheAnnouncement) {
  start();
  // What a fresh core serves before anything is edited: an announcement at level "info" and open
  // registration.
  auto config = api::get_public_config().value();
  ASSERT_TRUE(config.announcement.has_value());
  EXPECT_FALSE(config.announcement->text.empty());
  EXPECT_EQ(config.announcement->level, "info");
  EXPECT_EQ(config.registration_mode, "open");

  // Replaces the whole public_config while the core runs; the next read must show it without a
  // restart.
  edit_state([](api::Json& document) {
    document["public_config"] = {{"announcement", {{"text", "今晚维护"}, {"level", "warn"}}},
                                 {"min_client_version", "9.0.0"},
                                 {"registration_mode", "invite"}};
  });
  config = api::get_public_config().value();
  EXPECT_EQ(config.announcement, (api::Announcement{"今晚维护", "warn"}));
  EXPECT_EQ(config.min_client_version, "9.0.0");
  EXPECT_EQ(config.registration_mode, api::kRegistrationInvite);

  // A null announcement has to read as no announcement, not as one with an empty text.
  edit_state([](api::Json& document) { document["public_config"]["announcement"] = nullptr; });
  EXPECT_FALSE(api::get_public_config().value().announcement.has_value());
}

}  // namespace
