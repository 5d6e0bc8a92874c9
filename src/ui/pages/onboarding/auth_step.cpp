/*
 * Runs the sign-in form through its five modes: login, sign-up, mailed code, forgotten password
 * and new password. submit() has submit_plan judge the typed texts, sends an accepted request with
 * busy_ set, and on_result() either shows the error or moves to the next mode. Methods change
 * mode_, busy_, error_ and info_ and then request a render; render() alone decides which inputs
 * are visible and enabled. Login and verification end in a status refresh of the Store instead of
 * a mode change.
 */
#include "ui/pages/onboarding/auth_step.hpp"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <utility>

#include "api/notifications.hpp"
#include "ui/pages/onboarding/step_title.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/link.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"
#include "ui/widgets/text_input.hpp"

namespace halvane::ui::pages {
namespace {

using style::Tone;
using widgets::qs;

// The second sentence depends on the tunnel: paused says that signing in does not resume remote
// access, online says that it is still running, and any other state promises only that the
// settings are kept.
std::string relogin_text(const api::Status& status) {
  std::string text = "用原来的账号重新登录，不会重新登记这台电脑，也不会更换 MCP 地址。";
  const api::Tunnel tunnel = api::tunnel_of(status);
  if (tunnel == api::Tunnel::Paused) return text + "远程访问仍保持暂停，登录不会自动恢复连接。";
  if (tunnel == api::Tunnel::Online) return text + "远程访问仍开着，AI 助手仍可使用这台电脑。";
  return text + "这台电脑的设置都已保留，重新登录不会改变连接状态。";
}

QWidget* field(const QString& label, QWidget* input, const QString& hint) {
  return widgets::form_field(label, input, hint.isEmpty() ? std::nullopt : std::optional(hint));
}

}  // namespace

AuthStep::AuthStep(state::Store& store, bool preview, QWidget* parent)
    : QWidget(parent), store_(&store), preview_(preview), renders_(this, [this] { render(); }) {
  setObjectName("auth-step");
  email_ = widgets::text_input("auth-email");
  password_ = widgets::masked_input("auth-password");
  code_ = widgets::text_input("auth-code", QStringLiteral("6 位数字"));
  new_password_ = widgets::masked_input("auth-new-password");
  confirm_ = widgets::masked_input("auth-confirm");
  invite_ = widgets::text_input("auth-invite", QStringLiteral("XXXX-XXXX-XXXX"));
  for (QLineEdit* input :
       {static_cast<QLineEdit*>(email_), static_cast<QLineEdit*>(password_), code_,
        static_cast<QLineEdit*>(new_password_), static_cast<QLineEdit*>(confirm_), invite_}) {
    // Enter calls submit() directly and so does not depend on the button being enabled; the busy
    // test there and the closed sign-up test in submit_plan cover that path.
    connect(input, &QLineEdit::returnPressed, this, &AuthStep::submit);
    connect(input, &QLineEdit::textChanged, this, [this] { renders_.request(); });
  }
  // textEdited reports the user's edits but not setText(), so the rewrite below does not call this
  // handler again.
  connect(invite_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString upper = text.toUpper();
    if (upper == text) return;
    // setText() moves the cursor to the end. Typing "b" into "A|C" gives "Ab|C" with the cursor at
    // 2; the text becomes "ABC" and the cursor goes back to 2 instead of jumping to 3.
    const int at = invite_->cursorPosition();
    invite_->setText(upper);
    invite_->setCursorPosition(at);
  });
  // Uses the policy the Store already knows, so the first render need not wait for the request at
  // the end of the constructor.
  if (const auto& config = store.state().public_config) {
    registration_mode_ = config->registration_mode;
  }

  column_ = widgets::vbox(this, 14);
  auto* fields = new QWidget;
  fields_ = widgets::vbox(fields, 14);
  email_field_ = field("邮箱", email_, {});
  password_field_ = field("密码", password_, {});
  invite_field_ = field("邀请码", invite_, "目前凭邀请码注册。邀请码在邮箱验证成功后才会被使用。");
  // Built by hand instead of through field(), because render() changes the label and the hint
  // between verification and reset and needs pointers to both.
  code_field_ = new QWidget;
  auto* code_column = widgets::vbox(code_field_, 6);
  code_label_ = widgets::plain_label(QString());
  style::set_face(code_label_, {13, 500});
  widgets::set_ink(code_label_, style::Role::text);
  code_hint_ = widgets::hint(QString());
  code_column->addWidget(code_label_);
  code_column->addWidget(code_);
  code_column->addWidget(code_hint_);
  new_field_ = field("新密码", new_password_, "8～128 个字符");
  confirm_field_ = field("确认新密码", confirm_, {});
  for (QWidget* field :
       {email_field_, password_field_, invite_field_, code_field_, new_field_, confirm_field_}) {
    fields_->addWidget(field);
  }
  column_->addWidget(fields);
  // An empty button to hold the place; render() gives it its label, state and click handler.
  submit_ = widgets::BtnEl("auth-submit", {}).render();
  column_->addWidget(submit_);

  state::spawn_request(
      this, [] { return api::get_public_config(); },
      [](AuthStep& step, std::expected<api::PublicConfig, api::ApiError> result) {
        // A failed read goes unreported and the policy known so far stays in force.
        if (!result) return;
        step.registration_mode_ = result->registration_mode;
        step.renders_.request();
      });
  // Only notes the input; the render() call right below sets the focus.
  focus(email_);
  render();
}

AuthInputs AuthStep::inputs() const {
  // The order must match the fields of AuthInputs, since nothing but the position ties a text to
  // its field and all of them are strings.
  return {email_->text().toStdString(),   password_->text().toStdString(),
          code_->text().toStdString(),    new_password_->text().toStdString(),
          confirm_->text().toStdString(), invite_->text().toStdString()};
}

void AuthStep::focus(QLineEdit* input) {
  // Applied by the next render: until then the input may still be hidden or disabled by the
  // busy render, and Qt drops the focus of a disabled widget.
  focus_next_ = input;
  renders_.request();
}

// Clears the passwords and the code. The e-mail and the invitation code stay, so they need not be
// typed again after a change of mode.
void AuthStep::empty_secrets() {
  for (QLineEdit* input :
       {static_cast<QLineEdit*>(password_), code_, static_cast<QLineEdit*>(new_password_),
        static_cast<QLineEdit*>(confirm_)}) {
    input->clear();
  }
}

void AuthStep::switch_mode(AuthMode mode) {
  // While a request runs the mode must stay, because its reply moves the form on from the mode it
  // was sent in.
  if (busy_) return;
  mode_ = mode;
  error_.clear();
  info_.clear();
  empty_secrets();
  focus(email_);
  renders_.request();
}

void AuthStep::submit() {
  if (busy_) return;
  const AuthPlan plan = submit_plan(mode_, inputs(), registration_mode_);
  // Returns before the messages are cleared, so an ignored submission leaves an earlier error or
  // notice on screen.
  if (std::holds_alternative<AuthIgnore>(plan)) return;
  error_.clear();
  info_.clear();
  if (const auto* refused = std::get_if<AuthLocalError>(&plan)) {
    error_ = refused->text;
    renders_.request();
    return;
  }
  const AuthRequest& request = std::get<AuthRequest>(plan);
  // The preview sends nothing. For sign-up, forgotten password and reset it feeds on_result() an
  // empty success, so the next form can be seen; login and verification are left out, as their
  // success would refresh the Store's status.
  if (preview_) {
    if (mode_ != AuthMode::Login && mode_ != AuthMode::Verify) {
      on_result(mode_, request.email, api::Json::object());
    }
    toast_preview();
    renders_.request();
    return;
  }
  busy_ = true;
  renders_.request();
  // The worker gets its own copy of the request, because the plan it refers to ends with this
  // method.
  state::spawn_window_request(
      window(), this, [request] { return send_auth(request); },
      [mode = mode_, email = request.email](AuthStep& step, auto result, QWidget&) {
        // Released before the result is handled, whether it is a success or a failure, so the next
        // render enables the inputs again.
        step.busy_ = false;
        step.on_result(mode, email, std::move(result));
      });
}

void AuthStep::on_result(AuthMode mode, const std::string& email,
                         std::expected<api::Json, api::ApiError> result) {
  // Requested ahead of the branches, so the early return on failure is drawn as well.
  renders_.request();
  if (!result) {
    // Mode and inputs stay as they are, so the user can correct the form and send it again.
    error_ = result.error().message;
    return;
  }
  switch (mode) {
    case AuthMode::Login:
      password_->clear();
      store_->refresh_status();
      break;
    case AuthMode::Register:
      code_->clear();
      // The password is no longer needed, but email_ must keep its text: verification hides that
      // input and still sends the address from it.
      password_->clear();
      info_ = "验证码已发送到 " + email + "，请查收";
      mode_ = AuthMode::Verify;
      focus(code_);
      break;
    case AuthMode::Verify:
      code_->clear();
      store_->refresh_status();
      break;
    case AuthMode::Forgot:
      code_->clear();
      new_password_->clear();
      confirm_->clear();
      // The address stays for the reset request too, where it is shown but cannot be edited.
      mode_ = AuthMode::Reset;
      // The notice is the same whether or not the address has an account.
      info_ = "如果该邮箱已注册，我们会发送一封包含验证码的邮件，10 分钟内有效。";
      focus(code_);
      break;
    case AuthMode::Reset:
      // The e-mail survives this, so only the new password has to be typed to sign in.
      empty_secrets();
      mode_ = AuthMode::Login;
      info_ = "密码重置成功，请使用新密码登录。";
      break;
  }
}

// The preview, and a Store without a status yet, count as a default status.
api::Status AuthStep::shown_status() const {
  if (preview_ || !store_->state().status) return api::Status{};
  return *store_->state().status;
}

QWidget* AuthStep::render_callouts(const Callouts& m) {
  auto* box = new QWidget;
  auto* column = widgets::vbox(box);
  if (!m.auth_message.empty())
    column->addWidget(widgets::callout(Tone::Err, qs(m.auth_message), nullptr));
  if (m.registered) {
    // Only the tunnel is carried over, as relogin_text() picks its sentence by the tunnel alone.
    api::Status status;
    status.tunnel = m.tunnel;
    column->addWidget(widgets::callout(Tone::Info, qs(relogin_text(status)), nullptr));
  }
  if (!m.error.empty()) {
    auto* callout = widgets::callout(Tone::Err, qs(m.error), nullptr);
    callout->setObjectName("auth-error");
    column->addWidget(callout);
  }
  if (!m.info.empty()) {
    auto* callout = widgets::callout(Tone::Info, qs(m.info), nullptr);
    callout->setObjectName("auth-info");
    column->addWidget(callout);
  }
  if (column->count() == 0) return nullptr;
  return box;
}

QWidget* AuthStep::render_footer(const Footer& m) {
  auto* footer = new QWidget;
  auto* row = widgets::hbox(footer, 6);
  const auto link = [&](const char* id, const char* label, AuthMode target) {
    widgets::Link* l = widgets::link(QString::fromLatin1(id), QString::fromUtf8(label));
    // The links are only faded while busy. They still emit clicks, which switch_mode() ignores.
    if (m.busy) {
      auto* faded = new QGraphicsOpacityEffect(l);
      faded->setOpacity(0.5);
      l->setGraphicsEffect(faded);
    }
    connect(l, &widgets::Link::clicked, this, [this, target] { switch_mode(target); });
    row->addWidget(l);
  };
  const auto words = [&](const char* text) {
    QLabel* label = widgets::plain_label(QString::fromUtf8(text));
    style::set_face(label, {13});
    widgets::set_ink(label, style::Role::text_muted);
    row->addWidget(label);
  };
  // This stretch and the one after the links keep the row centred.
  row->addStretch(1);
  switch (m.mode) {
    case AuthMode::Login:
      link("to-forgot", "忘记密码？", AuthMode::Forgot);
      row->addSpacing(12);
      words("还没有账号？");
      link("to-register", "注册", AuthMode::Register);
      break;
    case AuthMode::Verify:
      // Asking for a new code means going back to sign-up and submitting it again. switch_mode()
      // has emptied the password by then, so it must be retyped, while the e-mail is still there.
      link("resend", "重新发送验证码", AuthMode::Register);
      break;
    case AuthMode::Register:
    case AuthMode::Forgot:
      link("to-login", "返回登录", AuthMode::Login);
      break;
    case AuthMode::Reset:
      link("to-login", "返回登录", AuthMode::Login);
      row->addSpacing(12);
      link("re-forgot", "重新获取验证码", AuthMode::Forgot);
      break;
  }
  row->addStretch(1);
  return footer;
}

void AuthStep::render() {
  const api::Status status = shown_status();
  // The finished column is title 0, callouts 1, fields 2, button 3 and footer 4. The constructor
  // added only the fields and the button; the indexes used here rely on this order.
  title_.place(column_, 0, qs(auth_title(mode_, status.device_registered)),
               [](const QString& title) { return step_title(title); });
  callouts_.place(column_, 1,
                  Callouts{status.auth_message.value_or(""), status.device_registered,
                           status.tunnel, error_, info_},
                  [this](const Callouts& m) { return render_callouts(m); });

  const bool verify = mode_ == AuthMode::Verify;
  const bool reset = mode_ == AuthMode::Reset;
  const bool signing = mode_ == AuthMode::Login || mode_ == AuthMode::Register;
  const bool registering = mode_ == AuthMode::Register;
  email_field_->setVisible(!verify);
  // The code was requested for this address, so it must not change before the reset is sent. The
  // other modes make the input editable again.
  email_->setReadOnly(reset);
  password_field_->setVisible(signing);
  invite_field_->setVisible(registering && registration_mode_ == api::kRegistrationInvite);
  code_field_->setVisible(verify || reset);
  code_label_->setText(verify ? QStringLiteral("验证码") : QStringLiteral("邮件验证码"));
  code_hint_->setText(verify ? QStringLiteral("邮件可能在垃圾箱里；没收到可以返回重新发送。")
                             : QStringLiteral("验证码 10 分钟有效；请查看邮箱和垃圾邮件箱。"));
  new_field_->setVisible(reset);
  confirm_field_->setVisible(reset);
  for (QLineEdit* input :
       {static_cast<QLineEdit*>(email_), static_cast<QLineEdit*>(password_), code_,
        static_cast<QLineEdit*>(new_password_), static_cast<QLineEdit*>(confirm_), invite_}) {
    input->setEnabled(!busy_);
  }
  const bool closed = registration_mode_ == api::kRegistrationClosed;
  const bool allowlist = registration_mode_ == api::kRegistrationAllowlist;
  // Index 2 puts the notice below the e-mail and the password. The policy is part of the model so
  // that a change from closed to allowlist makes the models differ even though shown stays true;
  // otherwise the old text could remain.
  policy_.place(
      fields_, 2, Policy{registering && (closed || allowlist), registration_mode_},
      [closed](const Policy& m) -> QWidget* {
        if (!m.shown) return nullptr;
        return closed ? widgets::callout(Tone::Warn,
                                         QStringLiteral("注册暂时关闭，已有账号可以正常登录。"),
                                         nullptr)
                      : widgets::callout(Tone::Info,
                                         QStringLiteral("目前仅限受邀的邮箱注册。如果注册被拒绝，请"
                                                        "联系管理员把你的邮箱加入名单。"),
                                         nullptr);
      });

  widgets::BtnEl submit("auth-submit", busy_ ? QStringLiteral("请稍候…") : qs(submit_label(mode_)));
  submit.full_width()
      .disabled(busy_ || (registering && closed))
      .on_click([self = QPointer<AuthStep>(this)] {
        if (self) self->submit();
      });
  submit_->set_el(std::move(submit));
  footer_.place(column_, 4, Footer{mode_, busy_},
                [this](const Footer& m) { return render_footer(m); });
  // Has to come last, once the input is visible and enabled. The exchange uses up the request, so
  // later renders do not pull the focus away from where the user has moved it.
  if (QLineEdit* input = std::exchange(focus_next_, nullptr)) input->setFocus(Qt::OtherFocusReason);
}

}  // namespace halvane::ui::pages
