// Command permission, computer control and remote access against the development core.
#include "api/permissions.hpp"
#include "api/remote_access.hpp"
#include "api/status.hpp"
#include "core_session.hpp"

namespace {

// Changes the command permission, the computer control level and the remote access pause, then
// starts the core again to see that all three were stored. The setters return the value now in
// force, so the tests compare that instead of trusting the request.
class DevCorePermissions : public e2e::CoreSession {};

TEST_F(DevCorePermissions, SettingsAreConfirmedAndKept) {
  start();
  EXPECT_TRUE(api::get_policy().value());
  EXPECT_EQ(api::get_computer_level().value(), 0);
  EXPECT_FALSE(api::set_policy(false).value());
  EXPECT_EQ(api::set_computer_level(2).value(), 2);
  // Both values lie outside the accepted range. The level read after the restart is still 2, so a
  // refused value changes nothing.
  for (std::int64_t level : {-1, 4}) {
    auto refused = api::set_computer_level(level);
    ASSERT_FALSE(refused.has_value()) << level;
    EXPECT_EQ(refused.error().code, "invalid_level");
  }
  ASSERT_TRUE(api::pause_remote().has_value());

  start();
  EXPECT_FALSE(api::get_policy().value());
  EXPECT_EQ(api::get_computer_level().value(), 2);
  EXPECT_EQ(api::get_status().value().tunnel, "paused") << "a pause outlasts a restart";
  // Resuming lifts the pause but cannot connect a device that was never registered, so the tunnel
  // goes to "stopped".
  ASSERT_TRUE(api::resume_remote().has_value());
  EXPECT_EQ(api::get_status().value().tunnel, "stopped") << "not registered: nothing to connect";
  ASSERT_TRUE(api::ensure_runtime().has_value());
  ASSERT_TRUE(api::repair_runtime().has_value());
  EXPECT_EQ(api::get_status().value().runtime, "ready");
}

}  // namespace
