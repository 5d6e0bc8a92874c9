#include "ui/pages/settings/change_password.hpp"

#include <QVBoxLayout>
#include <utility>

#include "api/account.hpp"
#include "text/new_password.hpp"
#include "ui/pages/settings/settings_widgets.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/modal.hpp"
#include "ui/widgets/overlay.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/text_input.hpp"

namespace halvane::ui::pages::settings {
namespace {

using widgets::BtnEl;
using widgets::BtnKind;
using widgets::qs;

}  // namespace

ChangePassword::ChangePassword(state::Store& store, QWidget* parent)
    : QWidget(parent), store_(&store), renders_(this, [this] { render(); }) {
  setObjectName("pw-dialog");
  current_ = widgets::masked_input("pw-current");
  password_ = widgets::masked_input("pw-new");
  confirmation_ = widgets::masked_input("pw-confirm");
  for (widgets::MaskedInput* input : {current_, password_, confirmation_}) {
    connect(input, &QLineEdit::textChanged, this, [this] { renders_.request(); });
    connect(input, &QLineEdit::returnPressed, this, &ChangePassword::submit);
  }

  widgets::ModalParts parts = widgets::modal(
      QStringLiteral("pw-modal"), style::Icon::key, false, QStringLiteral("修改密码"),
      QStringLiteral("这台电脑保持登录；其他设备上的登录会失效，需要用新密码重新登录。MCP "
                     "地址和远程连接不受影响。"));
  auto* body = new QWidget;
  body_ = widgets::vbox(body, 14);
  body_->addWidget(widgets::form_field(QStringLiteral("当前密码"), current_, std::nullopt));
  body_->addWidget(
      widgets::form_field(QStringLiteral("新密码"), password_, QStringLiteral("8～128 个字符")));
  body_->addWidget(widgets::form_field(QStringLiteral("确认新密码"), confirmation_, std::nullopt));
  parts.dialog_layout->addWidget(body);
  cancel_ = BtnEl("pw-cancel", QStringLiteral("取消")).render();
  ok_ = BtnEl("pw-ok", QStringLiteral("修改密码")).render();
  parts.dialog_layout->addWidget(widgets::modal_footer({cancel_, ok_}));
  parts.overlay->set_content(parts.dialog);
  widgets::vbox(this)->addWidget(parts.overlay);
  render();
}

PasswordTexts ChangePassword::texts() const {
  return {current_->text().toStdString(), password_->text().toStdString(),
          confirmation_->text().toStdString()};
}

bool ChangePassword::complete() const {
  return !current_->text().isEmpty() && !password_->text().isEmpty() &&
         !confirmation_->text().isEmpty();
}

void ChangePassword::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (std::exchange(focused_, true)) return;
  current_->setFocus(Qt::OtherFocusReason);
}

void ChangePassword::submit() {
  if (busy_ || !complete()) return;
  PasswordTexts typed = texts();
  error_.clear();
  if (auto problem =
          text::password_change_problem(typed.current, typed.password, typed.confirmation)) {
    error_ = *problem;
    renders_.request();
    return;
  }
  busy_ = true;
  store_->set_modal_busy(true);
  renders_.request();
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
    error_ = result.error().message;
    busy_ = false;
    store_->set_modal_busy(false);
    renders_.request();
    return;
  }
  store_->push_toast(QStringLiteral("密码已修改。其他设备需要重新登录，远程访问不受影响"),
                     state::ToastKind::Success);
  store_->close_modal_and_refresh();
}

void ChangePassword::render() {
  error_section_.place(body_, 0, error_, [](const std::string& text) -> QWidget* {
    if (text.empty()) return nullptr;
    QWidget* callout = tight_callout(style::Tone::Err, qs(text));
    callout->setObjectName("pw-error");
    return callout;
  });
  for (widgets::MaskedInput* input : {current_, password_, confirmation_}) {
    input->setEnabled(!busy_);
  }
  cancel_->set_el(BtnEl("pw-cancel", QStringLiteral("取消"))
                      .kind(BtnKind::Secondary)
                      .disabled(busy_)
                      .on_click([store = store_] { store->close_modal(); }));
  ok_->set_el(BtnEl("pw-ok", busy_ ? QStringLiteral("正在修改…") : QStringLiteral("修改密码"))
                  .kind(BtnKind::Primary)
                  .disabled(busy_ || !complete())
                  .on_click([this] { submit(); }));
}

}  // namespace halvane::ui::pages::settings
