/*
 * Asks for the current password and an explicit tick, then sends the deletion as one request. The
 * tick lives in acknowledged_, and the mark on screen is only painted from it in render_rows().
 * While the request runs the form is locked, which also freezes the tick; a failure is reported in
 * the dialog, and success closes it after a toast.
 */
#include "ui/pages/settings/delete_account.hpp"

#include <QLabel>
#include <utility>

#include "api/account.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/click_box.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text_input.hpp"

namespace halvane::ui::pages::settings {
namespace {

using style::Role;
using widgets::qs;

constexpr int kBulletPx = 6;

QWidget* consequence(const QString& text) {
  auto* line = new QWidget;
  auto* row = widgets::hbox(line, 8);
  widgets::BoxLook dot_look;
  dot_look.fill = widgets::Fill{Role::err};
  // Half the side, so 6 px gives a radius of 3 and the square box is drawn as a round dot.
  dot_look.radius = kBulletPx / 2.0;
  auto* dot = new widgets::Box(dot_look);
  dot->setFixedSize(kBulletPx, kBulletPx);
  row->addWidget(dot, 0, Qt::AlignVCenter);
  QLabel* label = widgets::plain_label(text);
  style::set_face(label, {13});
  label->setWordWrap(true);
  widgets::set_ink(label, Role::text);
  // The label takes all width beside the fixed dot, so long text wraps inside the box and does not
  // widen the dialog.
  widgets::grows(label);
  row->addWidget(label, 1);
  return line;
}

QWidget* consequences() {
  widgets::BoxLook look;
  look.fill = widgets::Fill{Role::err_soft};
  look.radius = 10;
  auto* box = new widgets::Box(look);
  box->setObjectName("del-consequences");
  auto* column = widgets::vbox(box, 6, {14, 11, 14, 11});
  column->addWidget(consequence(QStringLiteral("MCP 地址立即失效，AI 助手无法再使用你的电脑")));
  column->addWidget(consequence(QStringLiteral("这台电脑会退出登录")));
  return box;
}

}  // namespace

// The rows appear in the order they are added: consequences, password, then the tick. Without an
// e-mail the form gets no subtitle.
DeleteAccount::DeleteAccount(state::Store& store, std::optional<std::string> email, QWidget* parent)
    : ModalForm(store,
                {.modal_id = "del-modal",
                 .error_id = "del-error",
                 .cancel_id = "del-cancel",
                 .confirm_id = "del-ok",
                 .icon = style::Icon::alert,
                 .danger = true,
                 .title = QStringLiteral("注销账号"),
                 .subtitle = email ? std::optional<QString>(qs(*email)) : std::nullopt,
                 .confirm_label = QStringLiteral("注销账号"),
                 .busy_label = QStringLiteral("正在注销…")},
                parent) {
  setObjectName("del-dialog");
  password_ = widgets::masked_input("del-password");
  add_row(consequences());
  add_field(QStringLiteral("输入当前密码以确认"), password_, std::nullopt);
  ack_row_ = new widgets::ClickBox;
  ack_row_->setObjectName("del-ack");
  auto* ack_layout = widgets::hbox(ack_row_, 8);
  ack_ = widgets::checkbox(false, false);
  ack_layout->addWidget(ack_, 0, Qt::AlignVCenter);
  QLabel* ack_text = widgets::plain_label(QStringLiteral("我已了解注销后无法恢复"));
  style::set_face(ack_text, {13});
  widgets::set_ink(ack_text, Role::text);
  ack_layout->addWidget(ack_text, 1, Qt::AlignVCenter);
  // A click on the row and an activation of the mark are separate signals; both lead to
  // toggle_ack(), so the text beside the mark works as part of the checkbox.
  connect(ack_row_, &widgets::ClickBox::clicked, this, &DeleteAccount::toggle_ack);
  connect(ack_, &widgets::Mark::activated, this, &DeleteAccount::toggle_ack);
  add_row(ack_row_);
  // Comes after all rows exist, since render_rows() uses ack_ and ack_row_ unchecked.
  render();
}

// Looks only at whether something was typed; a wrong password comes back as a failed result in
// on_result().
bool DeleteAccount::can_submit() const { return acknowledged_ && !password_->text().isEmpty(); }

// Flips the field and asks for a render; the mark is not changed directly, so it cannot drift from
// what can_submit() reads.
void DeleteAccount::toggle_ack() {
  if (busy()) return;
  acknowledged_ = !acknowledged_;
  request_render();
}

void DeleteAccount::submit() {
  // Checked again here because submit() can be called without going through the button.
  if (busy() || !can_submit()) return;
  lock();
  state::spawn_request(
      this, [password = password_->text().toStdString()] { return api::delete_account(password); },
      [](DeleteAccount& dialog, std::expected<api::Json, api::ApiError> result) {
        dialog.on_result(std::move(result));
      });
}

void DeleteAccount::on_result(std::expected<api::Json, api::ApiError> result) {
  if (!result) {
    fail(result.error().message);
    return;
  }
  store().push_toast(QStringLiteral("账号已注销"), state::ToastKind::Info);
  // Must stay the last step, since closing ends the life of the dialog.
  store().close_modal_and_refresh();
}

// Paints the tick from acknowledged_ and shows the row as not clickable while busy, matching
// toggle_ack(), which ignores clicks then.
void DeleteAccount::render_rows() {
  ack_->set_state(acknowledged_, busy());
  ack_row_->setCursor(busy() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

}  // namespace halvane::ui::pages::settings
