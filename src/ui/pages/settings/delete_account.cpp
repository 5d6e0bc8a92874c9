#include "ui/pages/settings/delete_account.hpp"

#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "api/account.hpp"
#include "ui/pages/settings/settings_widgets.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/click_box.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/modal.hpp"
#include "ui/widgets/overlay.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text_input.hpp"

namespace halvane::ui::pages::settings {
namespace {

using style::Role;
using widgets::BtnEl;
using widgets::BtnKind;
using widgets::qs;

constexpr int kBulletPx = 6;

QWidget* consequence(const QString& text) {
  auto* line = new QWidget;
  auto* row = widgets::hbox(line, 8);
  widgets::BoxLook dot_look;
  dot_look.fill = widgets::Fill{Role::err};
  dot_look.radius = kBulletPx / 2.0;
  auto* dot = new widgets::Box(dot_look);
  dot->setFixedSize(kBulletPx, kBulletPx);
  row->addWidget(dot, 0, Qt::AlignVCenter);
  QLabel* label = widgets::plain_label(text);
  label->setFont(style::font_px(13));
  label->setWordWrap(true);
  widgets::set_ink(label, Role::text);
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

DeleteAccount::DeleteAccount(state::Store& store, std::optional<std::string> email, QWidget* parent)
    : QWidget(parent), store_(&store), renders_(this, [this] { render(); }) {
  setObjectName("del-dialog");
  password_ = widgets::masked_input("del-password");
  connect(password_, &QLineEdit::textChanged, this, [this] { renders_.request(); });
  connect(password_, &QLineEdit::returnPressed, this, &DeleteAccount::submit);

  widgets::ModalParts parts = widgets::modal(
      QStringLiteral("del-modal"), style::Icon::alert, true, QStringLiteral("注销账号"),
      email ? std::optional<QString>(qs(*email)) : std::nullopt);
  auto* body = new QWidget;
  body_ = widgets::vbox(body, 14);
  body_->addWidget(consequences());
  body_->addWidget(
      widgets::form_field(QStringLiteral("输入当前密码以确认"), password_, std::nullopt));
  ack_row_ = new widgets::ClickBox;
  ack_row_->setObjectName("del-ack");
  auto* ack_layout = widgets::hbox(ack_row_, 8);
  ack_ = widgets::checkbox(false, false);
  ack_layout->addWidget(ack_, 0, Qt::AlignVCenter);
  QLabel* ack_text = widgets::plain_label(QStringLiteral("我已了解注销后无法恢复"));
  ack_text->setFont(style::font_px(13));
  widgets::set_ink(ack_text, Role::text);
  ack_layout->addWidget(ack_text, 1, Qt::AlignVCenter);
  connect(ack_row_, &widgets::ClickBox::clicked, this, &DeleteAccount::toggle_ack);
  connect(ack_, &widgets::Mark::activated, this, &DeleteAccount::toggle_ack);
  body_->addWidget(ack_row_);
  parts.dialog_layout->addWidget(body);
  cancel_ = BtnEl("del-cancel", QStringLiteral("取消")).render();
  ok_ = BtnEl("del-ok", QStringLiteral("注销账号")).render();
  parts.dialog_layout->addWidget(widgets::modal_footer({cancel_, ok_}));
  parts.overlay->set_content(parts.dialog);
  widgets::vbox(this)->addWidget(parts.overlay);
  render();
}

void DeleteAccount::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (std::exchange(focused_, true)) return;
  password_->setFocus(Qt::OtherFocusReason);
}

bool DeleteAccount::ready() const {
  return !busy_ && acknowledged_ && !password_->text().isEmpty();
}

void DeleteAccount::toggle_ack() {
  if (busy_) return;
  acknowledged_ = !acknowledged_;
  renders_.request();
}

void DeleteAccount::submit() {
  if (!ready()) return;
  error_.clear();
  busy_ = true;
  store_->set_modal_busy(true);
  renders_.request();
  state::spawn_request(
      this, [password = password_->text().toStdString()] { return api::delete_account(password); },
      [](DeleteAccount& dialog, std::expected<api::Json, api::ApiError> result) {
        dialog.on_result(std::move(result));
      });
}

void DeleteAccount::on_result(std::expected<api::Json, api::ApiError> result) {
  if (!result) {
    error_ = result.error().message;
    busy_ = false;
    store_->set_modal_busy(false);
    renders_.request();
    return;
  }
  store_->push_toast(QStringLiteral("账号已注销"), state::ToastKind::Info);
  store_->close_modal_and_refresh();
}

void DeleteAccount::render() {
  error_section_.place(body_, 0, error_, [](const std::string& text) -> QWidget* {
    if (text.empty()) return nullptr;
    QWidget* callout = tight_callout(style::Tone::Err, qs(text));
    callout->setObjectName("del-error");
    return callout;
  });
  password_->setEnabled(!busy_);
  ack_->set_state(acknowledged_, busy_);
  ack_row_->setCursor(busy_ ? Qt::ArrowCursor : Qt::PointingHandCursor);
  cancel_->set_el(BtnEl("del-cancel", QStringLiteral("取消"))
                      .kind(BtnKind::Secondary)
                      .disabled(busy_)
                      .on_click([store = store_] { store->close_modal(); }));
  ok_->set_el(BtnEl("del-ok", busy_ ? QStringLiteral("正在注销…") : QStringLiteral("注销账号"))
                  .kind(BtnKind::Danger)
                  .disabled(!ready())
                  .on_click([this] { submit(); }));
}

}  // namespace halvane::ui::pages::settings
