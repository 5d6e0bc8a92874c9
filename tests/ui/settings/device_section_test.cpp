// The device tab against a scripted core: the address card with its questions, expiry and
// missing address, the device record re-read on each applied status, the identity notices, and
// the access cards following this computer's registration.
#include <QPointer>

#include "settings_fixture.hpp"
#include "support/time_zone.hpp"
#include "ui/pages/settings/access_control.hpp"
#include "ui/pages/settings/access_log_card.hpp"
#include "ui/parts/url_box.hpp"
#include "ui/widgets/button.hpp"

namespace settings_test {
namespace {

using halvane::ui::pages::settings::AccessControl;
using halvane::ui::pages::settings::AccessLogCard;

constexpr const char* kNewAddress = "https://mcp.halvane.app/d/hlv_cap_zzzzzzzzzzzzzzzzzzzzzzz/mcp";

using DeviceTab = SettingsFixture;

// One rotate reply feeds three places: the toast's expiry, the address box and the validity line.
// All are checked after a single settle(), so a card that updated only some of them would fail
// here.
TEST_F(DeviceTab, ResettingAsksFirstThenShowsTheNewAddressMaskedWithItsEnd) {
  // The expected texts carry a clock time, so the zone is fixed before the page opens. In UTC the
  // reply's 03:04:05Z reads 03:04:05; on a machine in another zone the same reply would read
  // differently.
  support::ScopedTimeZone utc("UTC");
  open(SettingsTab::Device);
  ASSERT_NE(section()->url_box(), nullptr);
  // Revealed up front, so that the masked check at the end proves the reset hid it again and does
  // not just see the box's first state.
  section()->url_box()->toggle_reveal();
  core_.ok("POST /v1/device/rotate", R"({"device_id":"d1","mcp_url":")" + std::string(kNewAddress) +
                                         R"(","expires_at":"2030-01-02T03:04:05Z"})");
  click("rotate");
  const auto asked = answer_prompt(true);
  ASSERT_TRUE(asked);
  expect_reset_question(*asked);
  // Checked before settle(), while the request is still unanswered: this is the only moment the
  // busy state and the dead button can be seen.
  EXPECT_TRUE(section()->busy());
  EXPECT_FALSE(live("rotate"));
  settle();
  EXPECT_EQ(core_.sent_to("POST /v1/device/rotate").size(), 1u);
  EXPECT_EQ(toasts().back(),
            (ShownToast{"已生成新地址，旧地址已失效。新地址 2030/01/02 03:04:05 到期",
                        ToastKind::Success}));
  EXPECT_EQ(section()->url_box()->address(), kNewAddress);
  EXPECT_FALSE(section()->url_box()->revealed()) << "a new address is masked again";
  EXPECT_TRUE(shown_text().contains("地址有效期至 2030/01/02 03:04:05。"));
}

// Two clicks on the same button: the first question is declined and must send nothing, the second
// is accepted and the core refuses with a 429.
TEST_F(DeviceTab, AFailedResetShowsTheCoresMessageWithoutAToastAndNoAsksNothing) {
  open(SettingsTab::Device);
  click("rotate");
  answer_prompt(false);
  settle();
  EXPECT_TRUE(core_.sent_to("POST /v1/device/rotate").empty());

  core_.on("POST /v1/device/rotate",
           {std::unexpected(api::ApiError{"http", "30 天内重置次数已用完。", 429})});
  click("rotate");
  answer_prompt(true);
  settle();
  EXPECT_TRUE(shown("device-error"));
  EXPECT_TRUE(shown_text().contains("30 天内重置次数已用完。"));
  // Covers both halves, since neither the declined question nor the refusal may leave a toast.
  EXPECT_TRUE(toasts().empty());
  EXPECT_FALSE(section()->busy());
}

TEST_F(DeviceTab, ReconnectingSendsTheFixedNameAndReloads) {
  open(SettingsTab::Device);
  core_.ok("POST /v1/device/register",
           R"({"device_id":"d1","rebound":true,"address_changed":false})");
  // Opening the tab has already read the record, so the count is taken here and the check below is
  // on the difference. The devices list is checked by its total instead.
  const auto device_reads = core_.sent_to("GET /v1/device").size();
  click("reregister");
  const auto asked = answer_prompt(true);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->title, "重新连接这台电脑");
  EXPECT_EQ(asked->body,
            "这会刷新这台电脑的连接信息并重新连接，一般只在连不上时使用。MCP 地址不会改变。继续？");
  // Not a dangerous question, unlike one that ends an address: the text promises that the address
  // stays.
  EXPECT_FALSE(asked->danger);
  settle();
  // The body holds the name alone. Comparing the whole list also proves that exactly one
  // registration was sent.
  EXPECT_EQ(bodies("POST /v1/device/register"), std::vector<std::string>{R"({"name":"我的电脑"})"});
  EXPECT_EQ(toasts().back(), (ShownToast{"已重新连接", ToastKind::Success}));
  EXPECT_EQ(core_.sent_to("GET /v1/devices").size(), 2u);
  EXPECT_EQ(core_.sent_to("GET /v1/device").size(), device_reads + 3)
      << "the section's own read, the list's, and the one after the refreshed status";
}

// The end is exclusive: with the clock at 1900000000000 ms and an expiry of the same instant the
// address counts as expired, and at 1899999999999 it is still valid. A comparison with "later
// than" in place of "at or later" would fail the first half.
TEST_F(DeviceTab, AnExpiryOfThisVeryMillisecondHasPassed) {
  rt_.clock().set_wall_ms(1'900'000'000'000);  // 2030-03-17T17:46:40Z
  core_.ok(
      "GET /v1/device/policy",
      R"({"ip_allowlist":[],"capability_ttl_days":30,"capability_expires_at":"2030-03-17T17:46:40Z"})");
  open(SettingsTab::Device);
  EXPECT_TRUE(shown("address-expired"));
  rt_.clock().set_wall_ms(1'899'999'999'999);
  // The same expiry is handed in again after the clock has moved, so that it is judged against the
  // earlier time.
  section()->set_expires_at("2030-03-17T17:46:40Z");
  settle();
  EXPECT_FALSE(shown("address-expired")) << "a millisecond before, it is still valid";
  // Only the start of the sentence is compared, because this test does not fix the time zone.
  EXPECT_TRUE(shown_text().contains("地址有效期至 "));
}

// Follows one section through three applied statuses: the same address, a blank one, and an
// address again. Each status makes the section read the device record anew, so the scripted reply
// has to be changed before the status is applied.
TEST_F(DeviceTab, ABlankAddressRemovesTheBoxAndTheSameAddressKeepsItRevealed) {
  open(SettingsTab::Device);
  ASSERT_NE(section()->url_box(), nullptr);
  section()->url_box()->toggle_reveal();
  store().apply_status(test_support::settled_status());
  settle();
  EXPECT_TRUE(section()->url_box()->revealed()) << "the same address changes nothing";

  // The doubled backslash leaves \n as a JSON escape, so the decoded address is a space, an
  // ideographic space and a newline. It is not empty, yet it must count as missing.
  core_.ok("GET /v1/device", device_json(" \u3000\\n"));
  store().apply_status(test_support::settled_status());
  settle();
  EXPECT_EQ(section()->url_box(), nullptr);
  EXPECT_TRUE(shown_text().contains(
      "这台电脑上没有保存 MCP 地址。请到「设置 › 设备」点「重新连接」重新获取。"));

  core_.ok("GET /v1/device", device_json(kAddress, R"(,"account_address_supported":true)"));
  store().apply_status(test_support::settled_status());
  settle();
  ASSERT_NE(section()->url_box(), nullptr);
  // The box was removed in between, so the reveal made on the earlier one must not come back with
  // the address.
  EXPECT_FALSE(section()->url_box()->revealed());
}

TEST_F(DeviceTab, ScopeAndResetPermissionComeFromTheDeviceRecord) {
  // This record has no mcp_url, which brings up the missing-address text, and
  // account_address_supported adds the hint about opening the app on another computer.
  core_.ok("GET /v1/device", R"({"device_id":"d1","address_scope":"Account",)"
                             R"("can_reset_address":false,"account_address_supported":true})");
  open(SettingsTab::Device);
  EXPECT_FALSE(live("rotate"));
  EXPECT_TRUE(shown_text().contains("（删除这台电脑也会让它对应的地址失效）"))
      << "a scope in other letter case is not the account's";
  EXPECT_TRUE(shown_text().contains("可以在另一台已保存地址的电脑上打开一次 Halvane"));

  core_.ok("GET /v1/device", device_json(kAddress, R"(,"address_scope":"account")"));
  store().apply_status(test_support::settled_status());
  settle();
  EXPECT_TRUE(live("rotate"));
  EXPECT_TRUE(shown_text().contains("（只删除电脑不会让地址失效）"));
}

// The cards exist only while the status says this computer is registered. The test takes
// registration away, gives it back, and then applies a status during a reset.
TEST_F(DeviceTab, ARegistrationFlipRebuildsTheCardsAndABusySectionReadsNothing) {
  open(SettingsTab::Device);
  // A QPointer turns null when its object is destroyed, so the checks below tell deleted cards
  // from merely hidden ones.
  QPointer<AccessControl> control = section()->access_control();
  QPointer<AccessLogCard> log = section()->access_log();
  ASSERT_TRUE(control && log);
  EXPECT_TRUE(live("rotate"));

  api::Status unregistered = test_support::settled_status();
  unregistered.device_registered = false;
  apply_status(unregistered);
  settle();
  EXPECT_TRUE(control.isNull());
  EXPECT_TRUE(log.isNull());
  EXPECT_EQ(section()->access_control(), nullptr);
  EXPECT_FALSE(live("rotate"));

  // Counted while no cards exist, so the one extra read of each kind belongs to the rebuilt cards.
  const auto policy_reads = core_.sent_to("GET /v1/device/policy").size();
  const auto log_reads = core_.sent_to("GET /v1/device/access-log").size();
  apply_status(test_support::settled_status());
  settle();
  ASSERT_NE(section()->access_control(), nullptr);
  ASSERT_NE(section()->access_log(), nullptr);
  EXPECT_EQ(core_.sent_to("GET /v1/device/policy").size(), policy_reads + 1);
  EXPECT_EQ(core_.sent_to("GET /v1/device/access-log").size(), log_reads + 1);

  // The reset is deliberately left unsettled, so the section is still busy when the next status
  // arrives.
  click("rotate");
  answer_prompt(true);
  ASSERT_TRUE(section()->busy());
  const auto device_reads = core_.sent_to("GET /v1/device").size();
  store().apply_status(test_support::settled_status());
  // Scripting the reply this late works because the request is not answered until settle() runs
  // it.
  core_.ok("POST /v1/device/rotate", R"({"device_id":"d1","mcp_url":"https://x/hlv_cap_a/mcp"})");
  settle();
  EXPECT_EQ(core_.sent_to("GET /v1/device").size(), device_reads)
      << "a status applied while busy starts no device read";
}

TEST_F(DeviceTab, IdentityNoticesShowUntilAcknowledged) {
  api::Status status = test_support::settled_status();
  status.notice = api::Notice{4, "identity_conflict", "另一台电脑也在用这个身份。", 0};
  apply_status(status);
  open(SettingsTab::Device);
  ASSERT_TRUE(shown("device-notice"));
  EXPECT_TRUE(shown_text().contains("另一台电脑也在用这个身份。"));
  // Empties the calls recorded while opening, so the search below sees only what came after the
  // click.
  link_->take_calls();
  click("identity-ack");
  settle();
  const auto calls = link_->take_calls();
  EXPECT_NE(std::ranges::find(calls, "ack identity_conflict"), calls.end())
      << testing::PrintToString(calls);

  // Same status, but with a notice of another code: the code decides whether this tab shows it,
  // not the mere presence of a notice.
  status.notice = api::Notice{5, "address_changed", "地址换了。", 0};
  apply_status(status);
  settle();
  EXPECT_FALSE(shown("device-notice")) << "the home page's notice is not the device tab's";
}

}  // namespace
}  // namespace settings_test
