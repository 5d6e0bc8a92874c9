/*
 * Collects three masked texts, checks them locally and sends the change as one request. The base
 * form supplies the frame, the busy state and the error display, and this class adds the fields,
 * the submit condition and the handling of the answer. A submit ends in a refusal before anything
 * is sent, a failure that leaves the dialog open, or a toast followed by closing.
 */
#include "ui/pages/settings/change_password.hpp"

#include <utility>

#include "api/account.hpp"
#include "text/new_password.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/widgets/text_input.hpp"

namespace halvane::ui::pages::settings {

ChangePassword::ChangePassword(state::Store& store, QWidget* parent)
    : ModalForm(store,
                {.modal_id = "pw-modal",
                 .error_id = "pw-error",
                 .cancel_id = "pw-cancel",
                 .confirm_id = "pw-ok",
                 .icon = style::Icon::key,
                 .danger = false,
                 .title = QStringLiteral("修改密码"),
                 .subtitle = QStringLiteral(
                     "这台电脑保持登录；其他设备上的登录会失效，需要用新密码重新登录。MCP "
                     "地址和远程连接不受影响。"),
                 .confirm_label = QStringLiteral("修改密码"),
                 .busy_label = QStringLiteral("正在修改…")},
                parent) {
  setObjectName("pw-dialog");
  // The inputs are created before render() because can_submit() reads all three without a null
  // check.
  current_ = widgets::masked_input("pw-current");
  password_ = widgets::masked_input("pw-new");
  confirmation_ = widgets::masked_input("pw-confirm");
  add_field(QStringLiteral("当前密码"), current_, std::nullopt);
  add_field(QStringLiteral("新密码"), password_, QStringLiteral("8～128 个字符"));
  add_field(QStringLiteral("确认新密码"), confirmation_, std::nullopt);
  render();
}

PasswordTexts ChangePassword::texts() const {
  return {current_->text().toStdString(), password_->text().toStdString(),
          confirmation_->text().toStdString()};
}

bool ChangePassword::can_submit() const {
  return !current_->text().isEmpty() && !password_->text().isEmpty() &&
         !confirmation_->text().isEmpty();
}

void ChangePassword::submit() {
  if (busy() || !can_submit()) return;
  PasswordTexts typed = texts();
  // Checked before lock(), so a refused password sends no request and never enters the busy state.
  if (auto problem =
          text::password_change_problem(typed.current, typed.password, typed.confirmation)) {
    refuse(std::string(*problem));
    return;
  }
  lock();
  // The request owns its two strings and does not read the inputs again. The confirmation is not
  // sent, as only the check above needs it.
  state::spawn_request(
      this,
      [current = std::move(typed.current), password = std::move(typed.password)] {
        return api::change_password(current, password);
      },
      [](ChangePassword& dialog, std::expected<api::Json, api::ApiError> result) {
        dialog.on_result(std::move(result));
      });
}

void ChangePassword::on_result(std::expected<api::Json, api::ApiError> result) {
  if (!result) {
    fail(result.error().message);
    return;
  }
  store().push_toast(QStringLiteral("密码已修改。其他设备需要重新登录，远程访问不受影响"),
                     state::ToastKind::Success);
  // Closing comes last because it destroys the dialog; no member may be touched after it.
  store().close_modal_and_refresh();
}

}  // namespace halvane::ui::pages::settings
