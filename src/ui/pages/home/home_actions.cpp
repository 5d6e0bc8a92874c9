// What the home page's buttons do: pause and resume remote access, the permission to run
// commands, and copying a changed address.
#include <QClipboard>
#include <QGuiApplication>

#include "api/devices.hpp"
#include "api/permissions.hpp"
#include "api/remote_access.hpp"
#include "base/unicode.hpp"
#include "text/confirm_questions.hpp"
#include "ui/pages/home/home.hpp"
#include "ui/state/confirm_then.hpp"
#include "ui/state/request_chain.hpp"

namespace halvane::ui::pages {

using state::ToastKind;

// One button serves both directions, and the status held at the moment of the click decides which.
// A paused tunnel resumes at once. In the other cases, a status that has not arrived among them,
// the user is asked first, because pausing cuts off calls in progress.
void Home::on_pause_click() {
  const auto& status = store_->state().status;
  if (status && api::tunnel_paused(*status)) {
    start_remote_toggle(true);
    return;
  }
  store_
      ->confirm("暂停远程访问",
                "暂停后，AI 助手会立刻无法使用这台电脑，正在进行的操作会中断。MCP "
                "地址不变，随时可以恢复。确定暂停？",
                "暂停", true)
      .then(this, [this](bool yes) {
        // A declined question changes nothing: the busy flag and the last error are touched only
        // once start_remote_toggle runs.
        if (yes) start_remote_toggle(false);
      });
}

// Sets the busy flag and drops the old error before the request starts, so the requested render
// already shows both. `resume` is captured by value because the result handler needs it after this
// call has returned.
void Home::start_remote_toggle(bool resume) {
  remote_busy_ = true;
  error_.clear();
  renders_.request();
  state::spawn_request(
      this, [resume] { return resume ? api::resume_remote() : api::pause_remote(); },
      [resume](Home& home, std::expected<api::Json, api::ApiError> result) {
        home.on_remote_toggled(std::move(result), resume);
      });
}

void Home::on_remote_toggled(std::expected<api::Json, api::ApiError> result, bool resume) {
  // Cleared ahead of the branch, so a failed request also ends the busy state.
  remote_busy_ = false;
  if (!result) {
    error_ = QString::fromStdString(result.error().message);
  } else {
    store_->push_toast(resume ? "已恢复远程访问" : "已暂停远程访问",
                       resume ? ToastKind::Success : ToastKind::Info);
    // on_pause_click picks its direction from the Store's status, so a successful toggle has to be
    // followed by a fresh one.
    store_->refresh_status();
  }
  renders_.request();
}

// Turning the permission on takes effect without a question; turning it off goes through a
// confirmation. allow_commands_ is left alone here and changes when the answer to set_policy
// arrives, so a declined or failed change keeps the previous value.
void Home::on_allow_commands_click(bool shown) {
  error_.clear();
  renders_.request();
  if (!shown) {
    set_allow_commands(true);
    return;
  }
  state::confirm_then(this, text::disable_commands_question(),
                      [](Home& home) { home.set_allow_commands(false); });
}

void Home::set_allow_commands(bool value) {
  state::spawn_request(
      this, [value] { return api::set_policy(value); },
      [](Home& home, std::expected<bool, api::ApiError> result) {
        home.on_allow_commands_set(std::move(result));
      });
}

// The switch and the toast both tell what the core stored, which may differ from what was asked.
void Home::on_allow_commands_set(std::expected<bool, api::ApiError> result) {
  if (!result) {
    error_ = QString::fromStdString(result.error().message);
  } else {
    allow_commands_ = *result;
    store_->push_toast(*result ? "已允许 AI 助手运行命令" : "已禁止 AI 助手运行命令",
                       *result ? ToastKind::Success : ToastKind::Info);
  }
  renders_.request();
}

// Reads the device record anew at the click, so the address copied comes from that reply and not
// from anything the page holds.
void Home::copy_new_address() {
  state::spawn_request(
      this, [] { return api::get_device(); },
      [](Home& home, std::expected<api::DeviceInfo, api::ApiError> result) {
        home.on_address_copied(std::move(result));
      });
}

void Home::on_address_copied(std::expected<api::DeviceInfo, api::ApiError> result) {
  // The tests run in this order because each one reads through the one before it. A failed read, a
  // missing address and one made only of white space end in the same toast, and the clipboard
  // keeps what it had.
  if (!result || !result->mcp_url || text::trim_white_space(*result->mcp_url).empty()) {
    store_->push_toast("没有保存 MCP 地址，请到「设置 › 设备」查看", ToastKind::Error);
    return;
  }
  QGuiApplication::clipboard()->setText(QString::fromStdString(*result->mcp_url));
  store_->push_toast("已复制新的 MCP 地址", ToastKind::Success);
}

}  // namespace halvane::ui::pages
