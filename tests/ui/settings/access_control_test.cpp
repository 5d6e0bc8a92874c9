// The access-control card against a scripted core: the loaded policy with a lifetime outside
// the table, editing and saving both together, the core's refusal, reverting, and a core
// without the feature.
#include "ui/pages/settings/access_control.hpp"

#include <QPlainTextEdit>

#include "settings_fixture.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/segmented_bar.hpp"

namespace settings_test {
namespace {

using halvane::ui::pages::settings::AccessControl;

// Saves are scripted and counted under this route; the load uses the GET of the same path.
constexpr const char* kPolicyRoute = "PUT /v1/device/policy";

// Drives the card on the device tab. A test scripts the stored policy before opening the tab and
// the answer to a save before clicking ac-save, then reads the sent bodies, the toasts and the
// widgets.
class AccessControlCard : public SettingsFixture {
 protected:
  // Both arguments are spliced in as raw JSON, so the list needs its brackets and the lifetime can
  // be a number or null.
  void serve_policy(const std::string& list, const std::string& ttl) {
    core_.ok("GET /v1/device/policy", R"({"ip_allowlist":)" + list + R"(,"capability_ttl_days":)" +
                                          ttl + R"(,"capability_expires_at":null})");
  }
  AccessControl* card() const { return section()->access_control(); }
  QPlainTextEdit* textarea() const { return find<QPlainTextEdit>("ac-allowlist"); }
  std::optional<int> selected_segment() const {
    // The segments are numbered without gaps from ttl-0, so the first id that is not found ends
    // the search. No selected segment gives an empty result.
    for (int i = 0; auto* b = find<widgets::SegmentButton>(QStringLiteral("ttl-%1").arg(i)); ++i) {
      if (b->selected()) return i;
    }
    return std::nullopt;
  }
  void type_at_end(const QString& text) {
    textarea()->moveCursor(QTextCursor::End);
    type("ac-allowlist", text);
  }
};

TEST_F(AccessControlCard, AnEditedListAndLifetimeAreSavedTogether) {
  serve_policy(R"(["1.2.3.4"])", "45");
  open(SettingsTab::Device);
  EXPECT_EQ(textarea()->toPlainText(), "1.2.3.4");
  // The table fills indexes 0 to 5. A stored lifetime outside it gets an extra segment at index 6,
  // so that the card shows the real value and a save sends it back unchanged.
  EXPECT_EQ(selected_segment(), 6) << "45 days is a seventh segment, selected";
  EXPECT_FALSE(live("ac-save"));
  EXPECT_FALSE(live("ac-revert"));

  // The comma, the space and the trailing semicolon all separate entries, and the semicolon adds
  // no empty one.
  type_at_end(", 5.6.7.0/24;");
  EXPECT_TRUE(live("ac-save"));
  core_.ok(
      kPolicyRoute,
      R"({"ip_allowlist":["1.2.3.4","5.6.7.0/24"],"capability_ttl_days":45,"capability_expires_at":null})");
  click("ac-save");
  EXPECT_EQ(find<widgets::Button>("ac-save")->el().label(), "保存中…");
  // The text is locked while the save is under way, so nothing typed in between is lost when the
  // stored list replaces it.
  EXPECT_FALSE(textarea()->isEnabled());
  click("ttl-1");
  EXPECT_EQ(card()->ttl(), 45) << "a lifetime click while saving changes nothing";
  settle();
  // Both fields go out although only the list was edited, and the expiry from the reply is not
  // sent back.
  EXPECT_EQ(bodies(kPolicyRoute),
            std::vector<std::string>{
                R"({"ip_allowlist":["1.2.3.4","5.6.7.0/24"],"capability_ttl_days":45})"});
  EXPECT_EQ(toasts().back(), (ShownToast{"已保存：只允许 2 条 IP 规则访问", ToastKind::Info}));
  EXPECT_EQ(textarea()->toPlainText(), "1.2.3.4\n5.6.7.0/24") << "one a line, as the core stored";
  EXPECT_FALSE(live("ac-save"));

  click("ttl-0");
  EXPECT_EQ(selected_segment(), 0);
  // The extra segment lasts only while its value is the chosen one, so after this click 45 can no
  // longer be picked.
  EXPECT_EQ(find(QStringLiteral("ttl-6")), nullptr) << "no segment holds 45 any more";
  core_.ok(
      kPolicyRoute,
      R"({"ip_allowlist":["1.2.3.4","5.6.7.0/24"],"capability_ttl_days":null,"capability_expires_at":null})");
  click("ac-save");
  settle();
  // Permanent is sent as null, not as 0.
  EXPECT_EQ(bodies(kPolicyRoute).back(),
            R"({"ip_allowlist":["1.2.3.4","5.6.7.0/24"],"capability_ttl_days":null})");
}

TEST_F(AccessControlCard, TheToastCountsTheEntriesTheCoreStored) {
  open(SettingsTab::Device);
  type("ac-allowlist", "1.2.3.4 1.2.3.4");
  core_.ok(
      kPolicyRoute,
      R"({"ip_allowlist":["1.2.3.4"],"capability_ttl_days":null,"capability_expires_at":null})");
  click("ac-save");
  settle();
  // The repeated address is sent as typed. Removing it is left to the core, and the toast counts
  // the one entry in the reply, not the two in the request.
  EXPECT_EQ(bodies(kPolicyRoute),
            std::vector<std::string>{
                R"({"ip_allowlist":["1.2.3.4","1.2.3.4"],"capability_ttl_days":null})"});
  EXPECT_EQ(toasts().back(), (ShownToast{"已保存：只允许 1 条 IP 规则访问", ToastKind::Info}));

  // Nothing but separators makes an empty list, not a list of empty strings.
  textarea()->setPlainText(" ,;\n ");
  test_support::process_ui_events();
  core_.ok(kPolicyRoute,
           R"({"ip_allowlist":[],"capability_ttl_days":null,"capability_expires_at":null})");
  click("ac-save");
  settle();
  EXPECT_EQ(bodies(kPolicyRoute).back(), R"({"ip_allowlist":[],"capability_ttl_days":null})");
  // With no entries left there is no restriction to count, so the toast drops the number.
  EXPECT_EQ(toasts().back(), (ShownToast{"已保存访问控制", ToastKind::Info}));
}

TEST_F(AccessControlCard, ARefusedEntryKeepsTheTextAndRevertLeavesTheError) {
  serve_policy(R"(["1.2.3.4"])", "0");
  open(SettingsTab::Device);
  EXPECT_EQ(selected_segment(), 0) << "0 days reads as permanent";
  textarea()->setPlainText("1.2.3.4\nnot-an-ip");
  // The lifetime is changed as well as the text, so that the revert below has both to restore.
  click("ttl-2");
  core_.on(kPolicyRoute, {std::unexpected(api::ApiError{
                             "invalid_allowlist", "白名单中有无法识别的地址，请逐行检查。", 400})});
  click("ac-save");
  settle();
  EXPECT_TRUE(shown("ac-error"));
  EXPECT_TRUE(shown_text().contains("白名单中有无法识别的地址，请逐行检查。"));
  // The refusal is shown on the card and not as a toast, and the text stays as typed so that the
  // wrong line can be corrected.
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(textarea()->toPlainText(), "1.2.3.4\nnot-an-ip");
  EXPECT_TRUE(live("ac-save")) << "the user can try again";

  click("ac-revert");
  EXPECT_EQ(textarea()->toPlainText(), "1.2.3.4");
  EXPECT_EQ(selected_segment(), 0);
  EXPECT_TRUE(shown("ac-error")) << "reverting leaves the error";
  // The text and the lifetime equal the loaded policy again, so there is nothing left to revert.
  EXPECT_FALSE(live("ac-revert"));
}

TEST_F(AccessControlCard, AFailedLoadDisablesTheCardAndACoreWithoutTheFeatureHidesIt) {
  core_.on("GET /v1/device/policy",
           {std::unexpected(api::ApiError{"http", "服务暂时不可用。", 502})});
  open(SettingsTab::Device);
  EXPECT_TRUE(shown("access-control"));
  EXPECT_TRUE(shown_text().contains("服务暂时不可用。"));
  EXPECT_FALSE(textarea()->isEnabled());
  // The click must have no effect: without a loaded policy, a chosen lifetime would have nothing
  // to be compared with.
  click("ttl-1");
  EXPECT_EQ(card()->ttl(), std::nullopt) << "nothing to edit before a policy is loaded";

  // A 404 means that the core lacks the feature, so the card disappears, unlike after the 502
  // above, which keeps it with an error.
  core_.on("GET /v1/device/policy", {std::unexpected(api::ApiError{"http", "Not Found", 404})});
  // Leaving the device tab and coming back makes the card load again, now with the 404.
  click("settings-tab-2");
  click("settings-tab-1");
  settle();
  EXPECT_FALSE(shown("access-control"));
  EXPECT_TRUE(shown("access-log")) << "the next card takes its place";
}

}  // namespace
}  // namespace settings_test
