/*
 * Turns the replies to confirmed actions into plain outcome values, without touching the Store or
 * a view. Each outcome starts from its defaults, and the reply decides which texts, flags and
 * events are filled in. Values kept from the click supply names and ids, and the currently open
 * item's id decides whether it must close.
 */
#include "ui/state/confirmed_outcomes.hpp"

#include "text/time_texts.hpp"

namespace halvane::ui::state {

AddressResetOutcome address_reset_outcome(const std::expected<api::Rotated, api::ApiError>& reply) {
  AddressResetOutcome out;
  if (!reply) {
    out.error = reply.error().message;
    return out;
  }
  std::string toast = "已生成新地址，旧地址已失效";
  // Without an expiry the toast ends after its first sentence and `expiry` stays empty.
  if (reply->expires_at) {
    toast += "。新地址 " + text::format_local_time(*reply->expires_at) + " 到期";
  }
  out.url = reply->mcp_url;
  out.expiry = reply->expires_at;
  out.toast = ToastLine{std::move(toast), ToastKind::Success};
  return out;
}

ReconnectOutcome reconnect_outcome(
    const std::expected<api::DeviceRegistered, api::ApiError>& reply) {
  ReconnectOutcome out;
  if (!reply) {
    out.error = reply.error().message;
    return out;
  }
  out.url = reply->mcp_url;
  out.toast = ToastLine{"已重新连接", ToastKind::Success};
  // Set only on success; a failure returns above with all three false.
  out.refresh_status = out.load_device = out.reload_devices = true;
  return out;
}

DeviceDeleteOutcome device_delete_outcome(const DeviceDeletion& kept,
                                          const std::expected<api::Json, api::ApiError>& reply) {
  DeviceDeleteOutcome out;
  // Tested before the general failure, since a 404 is also a failed reply and would otherwise be
  // shown as an error.
  if (!reply && reply.error().status == 404) {
    // A computer that is already gone is what the user wanted: no error, a fresh view.
    out.toast = ToastLine{"该设备已不存在", ToastKind::Info};
    out.refresh_status_and_account = true;
  } else if (!reply) {
    out.error = reply.error().message;
    // The same message goes to the view as its error text and to the list's subscribers as an
    // event.
    out.event = device_list_event::Failed{reply.error().message};
  } else {
    out.toast = ToastLine{"已删除「" + kept.name + "」", ToastKind::Success};
    out.refresh_status_and_account = true;
    out.event = device_list_event::Deleted{kept.id, kept.this_device};
  }
  return out;
}

McpDeleteOutcome mcp_delete_outcome(std::string_view id, const std::optional<std::string>& expanded,
                                    const std::expected<api::Json, api::ApiError>& reply) {
  McpDeleteOutcome out;
  if (!reply) {
    out.error = reply.error().message;
    return out;
  }
  // The toast names the id: the name may be empty or shared.
  out.toast = ToastLine{"已删除 " + std::string(id), ToastKind::Success};
  // After deleting "a", the details collapse if `expanded` is "a"; with "b" or nothing expanded
  // they are left alone.
  out.collapse = expanded && *expanded == id;
  out.forget_tools = out.reload = true;
  return out;
}

ProjectRemoveOutcome project_remove_outcome(const ProjectRemoval& kept,
                                            const std::optional<std::string>& open_panel,
                                            const std::expected<api::Json, api::ApiError>& reply) {
  ProjectRemoveOutcome out;
  if (!reply) {
    out.error = reply.error().message;
    return out;
  }
  out.toast = ToastLine{"已移除「" + kept.name + "」", ToastKind::Success};
  // Compared by id, so another project's open panel stays open.
  out.close_panel = open_panel && *open_panel == kept.id;
  out.reload_list = true;
  return out;
}

RepairOutcome repair_outcome(const std::expected<api::Json, api::ApiError>& reply) {
  RepairOutcome out;
  // Failure is told in the toast as well, because this outcome has no error field; both follow-up
  // flags keep their default of true.
  out.toast = reply ? ToastLine{"后台服务已修复", ToastKind::Success}
                    : ToastLine{"修复失败：" + reply.error().message, ToastKind::Error};
  return out;
}

std::optional<api::Diagnostics> diagnostics_after_reload(
    std::optional<api::Diagnostics> previous,
    std::expected<api::Diagnostics, api::ApiError> reply) {
  // `previous` may itself be empty, so a failed read with nothing held still yields nothing.
  if (!reply) return previous;
  return std::move(*reply);
}

}  // namespace halvane::ui::state
