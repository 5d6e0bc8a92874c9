// What a confirmed action's reply changes in its view.
#include "ui/state/confirmed_outcomes.hpp"

#include <gtest/gtest.h>

#include "support/time_zone.hpp"

namespace {

using namespace halvane::ui::state;
using api::ApiError;
using api::Json;

const std::expected<Json, ApiError> kOk = Json{{"ok", true}};

// The error code is the same in each failure; the outcomes checked here differ by status and
// message.
std::unexpected<ApiError> failure(std::uint16_t status, std::string message) {
  return std::unexpected(ApiError{"error", std::move(message), status});
}

// Three replies, three results: a 404 counts as done and refreshes everything but sends no list
// event, another failure reloads the list and reports its message, and a success passes the id and
// the flag on in the Deleted event. The id "a b/c" must come through unescaped.
TEST(DeviceDeleteOutcome, GoneAlreadyFailedOrDeleted) {
  const DeviceDeletion kept{"a b/c", "旧电脑", true};

  // Deleted twice: the second reply is a 404, which is what the user wanted anyway.
  const auto gone = device_delete_outcome(kept, failure(404, "这台电脑不存在或已删除。"));
  EXPECT_EQ(gone.toast, (ToastLine{"该设备已不存在", ToastKind::Info}));
  EXPECT_EQ(gone.error, std::nullopt);
  EXPECT_TRUE(gone.refresh_status_and_account);
  EXPECT_TRUE(gone.reload);
  EXPECT_EQ(gone.event, std::nullopt);

  const auto failed = device_delete_outcome(kept, failure(500, "服务暂时不可用"));
  EXPECT_EQ(failed.toast, std::nullopt);
  EXPECT_EQ(failed.error, "服务暂时不可用");
  EXPECT_FALSE(failed.refresh_status_and_account);
  EXPECT_TRUE(failed.reload);
  EXPECT_EQ(failed.event, DeviceListEvent(device_list_event::Failed{"服务暂时不可用"}));

  // No reply at all is a failure too, not a computer that is gone.
  EXPECT_EQ(device_delete_outcome(kept, failure(0, "连不上")).error, "连不上");

  const auto deleted = device_delete_outcome(kept, kOk);
  EXPECT_EQ(deleted.toast, (ToastLine{"已删除「旧电脑」", ToastKind::Success}));
  EXPECT_EQ(deleted.error, std::nullopt);
  EXPECT_TRUE(deleted.refresh_status_and_account);
  EXPECT_TRUE(deleted.reload);
  EXPECT_EQ(deleted.event, DeviceListEvent(device_list_event::Deleted{"a b/c", true}));
}

// The zone is pinned so that the text does not depend on the machine: 04:05:06 UTC plus 8 hours is
// 12:05:06 in Shanghai. Only the toast is converted; the expiry field keeps the UTC text of the
// reply.
TEST(AddressResetOutcome, ToastNamesTheExpiryInLocalTime) {
  support::ScopedTimeZone zone("Asia/Shanghai");
  api::Rotated rotated{"d1", "https://mcp.example/new", "2026-03-01T04:05:06Z"};
  const auto with_expiry = address_reset_outcome(rotated);
  EXPECT_EQ(with_expiry.toast,
            (ToastLine{"已生成新地址，旧地址已失效。新地址 2026/03/01 12:05:06 到期",
                       ToastKind::Success}));
  EXPECT_EQ(with_expiry.url, "https://mcp.example/new");
  EXPECT_EQ(with_expiry.expiry, "2026-03-01T04:05:06Z");
  EXPECT_EQ(with_expiry.error, std::nullopt);

  // Without an expiry the toast drops its last sentence.
  rotated.expires_at.reset();
  const auto without = address_reset_outcome(rotated);
  EXPECT_EQ(without.toast, (ToastLine{"已生成新地址，旧地址已失效", ToastKind::Success}));
  EXPECT_EQ(without.expiry, std::nullopt) << "the old expiry is replaced by none";

  const auto failed = address_reset_outcome(std::unexpected(ApiError{"x", "重置失败", 500}));
  EXPECT_EQ(failed.error, "重置失败");
  EXPECT_EQ(failed.url, std::nullopt);
  EXPECT_EQ(failed.toast, std::nullopt);
}

// The three refresh flags go together: all set on success, none on failure. The address is taken
// only from a reply that has one, since an empty optional means "leave what is shown".
TEST(ReconnectOutcome, SuccessRefreshesEverythingFailureOnlyTells) {
  api::DeviceRegistered registered;
  registered.device_id = "d1";
  const auto ok = reconnect_outcome(registered);
  EXPECT_EQ(ok.toast, (ToastLine{"已重新连接", ToastKind::Success}));
  EXPECT_EQ(ok.url, std::nullopt) << "no address in the reply leaves the box alone";
  EXPECT_TRUE(ok.refresh_status && ok.load_device && ok.reload_devices);
  registered.mcp_url = "https://mcp.example/x";
  EXPECT_EQ(reconnect_outcome(registered).url, "https://mcp.example/x");

  const auto failed = reconnect_outcome(std::unexpected(ApiError{"x", "登记失败", 409}));
  EXPECT_EQ(failed.error, "登记失败");
  EXPECT_EQ(failed.toast, std::nullopt);
  EXPECT_FALSE(failed.refresh_status || failed.load_device || failed.reload_devices);
}

// The open details close only on an exact match of the id. A trailing space or another letter case
// is a different service, and with nothing expanded there is nothing to close.
TEST(McpDeleteOutcome, ToastNamesTheIdAndOnlyItsOwnDetailsClose) {
  struct Case {
    std::optional<std::string> expanded;
    bool collapse;
  } cases[] = {
      {"gh/tools", true}, {"gh/tools ", false}, {"GH/tools", false}, {std::nullopt, false}};
  for (const auto& c : cases) {
    const auto out = mcp_delete_outcome("gh/tools", c.expanded, kOk);
    EXPECT_EQ(out.toast, (ToastLine{"已删除 gh/tools", ToastKind::Success}));
    EXPECT_EQ(out.collapse, c.collapse) << c.expanded.value_or("(none)");
    EXPECT_TRUE(out.forget_tools && out.reload);
  }
  // The expanded id matches here, so a success would collapse it; the failure must leave it open.
  // Unlike deleting a device, a 404 is reported as an error.
  const auto failed = mcp_delete_outcome("gh/tools", "gh/tools", failure(404, "没有这个服务"));
  EXPECT_EQ(failed.error, "没有这个服务");
  EXPECT_FALSE(failed.collapse || failed.forget_tools || failed.reload || failed.toast);
}

// The toast uses the name, while the panel is matched by id: "p/1" closes, "p/2" or no open panel
// does not.
TEST(ProjectRemoveOutcome, ToastNamesTheProjectAndOnlyItsPanelCloses) {
  const ProjectRemoval kept{"p/1", "网站"};
  const auto own = project_remove_outcome(kept, "p/1", kOk);
  EXPECT_EQ(own.toast, (ToastLine{"已移除「网站」", ToastKind::Success}));
  EXPECT_TRUE(own.close_panel);
  EXPECT_TRUE(own.reload_list);
  EXPECT_FALSE(project_remove_outcome(kept, "p/2", kOk).close_panel);
  EXPECT_FALSE(project_remove_outcome(kept, std::nullopt, kOk).close_panel);

  const auto failed = project_remove_outcome(kept, "p/1", failure(404, "项目不存在"));
  EXPECT_EQ(failed.error, "项目不存在");
  EXPECT_FALSE(failed.close_panel || failed.reload_list || failed.toast);
}

// A failed repair still asks for fresh diagnostics and status, since the service may have changed.
// A reload that fails afterwards returns the diagnostics already held, or none if there were none.
TEST(RepairOutcome, FailureIsAnErrorToastAndAFailedReloadKeepsTheDiagnostics) {
  EXPECT_EQ(repair_outcome(kOk).toast, (ToastLine{"后台服务已修复", ToastKind::Success}));
  const auto failed = repair_outcome(failure(500, "后台服务没有响应"));
  EXPECT_EQ(failed.toast, (ToastLine{"修复失败：后台服务没有响应", ToastKind::Error}));
  EXPECT_TRUE(failed.reload_diagnostics && failed.refresh_status);

  // The two versions differ only so that the result shows which of the two objects was kept.
  api::Diagnostics old_one;
  old_one.core_version = "1.0.0";
  api::Diagnostics new_one;
  new_one.core_version = "1.0.1";
  EXPECT_EQ(diagnostics_after_reload(old_one, new_one)->core_version, "1.0.1");
  EXPECT_EQ(
      diagnostics_after_reload(old_one, std::unexpected(ApiError{"io", "x", 0}))->core_version,
      "1.0.0");
  EXPECT_FALSE(diagnostics_after_reload(std::nullopt, std::unexpected(ApiError{"io", "x", 0})));
}

}  // namespace
