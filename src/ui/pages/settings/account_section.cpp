/*
 * Builds the account tab once and then keeps it current through render(), which runs for changes
 * of the Store and of the tab's own busy_ and error_. The callouts and the card body are made from
 * models, while the three buttons are created once and given a new description on each render.
 * Logging out runs from the click through a question and a request to on_logged_out(), with busy_
 * held all the way. The password and delete dialogs are handed to the Store and report nothing
 * back to this class.
 */
#include "ui/pages/settings/account_section.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "api/account.hpp"
#include "text/confirm_questions.hpp"
#include "ui/pages/settings/change_password.hpp"
#include "ui/pages/settings/delete_account.hpp"
#include "ui/pages/settings/notifications.hpp"
#include "ui/pages/settings/settings_widgets.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/style/font.hpp"
#include "ui/style/pal.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages::settings {
namespace {

using style::Role;
using widgets::BtnEl;
using widgets::BtnKind;
using widgets::qs;

// The callouts, then the account card, the mail card and the delete card.
constexpr int kAccountCalloutsAt = 0;
// In the account card: after its header.
constexpr int kAccountBodyAt = 1;

QWidget* callout(const QString& id, const std::string& text) {
  QWidget* box = tight_callout(style::Tone::Err, qs(text));
  box->setObjectName(id);
  return box;
}

// Returns the label it was given, so that the call can be nested in addWidget(). Wrapping is
// turned on here as well, which the long sentences of the tab need.
QLabel* margined(QLabel* label, QMargins margins) {
  label->setWordWrap(true);
  label->setContentsMargins(margins);
  return label;
}

}  // namespace

// The cards are built before the first render(), because that method uses account_column_ and the
// three button pointers without checking them, and only the build methods set them.
AccountSection::AccountSection(state::Store& store, QWidget* parent)
    : QWidget(parent), store_(&store), renders_(this, [this] { render(); }) {
  setObjectName("account-section");
  column_ = widgets::vbox(this, 16);
  notifications_ = new Notifications(this);
  const state::StoreState& s = store.state();
  if (!s.account && !s.account_loading) store.refresh_account();
  column_->addWidget(build_account_card());
  column_->addWidget(notifications_);
  column_->addWidget(build_delete_card());
  // The closing render() reads the Store afresh, so whatever the refresh above has already changed
  // is shown even though the connection is made only now.
  connect(store_, &state::Store::changed, this, [this] { renders_.request(); });
  render();
}

void AccountSection::on_logout_click() {
  if (busy_) return;
  // Set before the question is asked, not when it is answered: a second click meanwhile returns at
  // the check above and cannot open a second question.
  busy_ = true;
  error_.clear();
  renders_.request();
  const text::Question question = text::logout_question();
  store_->confirm(qs(question.title), qs(question.body), qs(question.label), question.danger)
      .then(this, [this](bool yes) { log_out(yes); });
}

// Declining only has to release busy_. After a yes it stays set, and on_logged_out() releases it
// when the answer arrives.
void AccountSection::log_out(bool yes) {
  if (!yes) {
    busy_ = false;
    renders_.request();
    return;
  }
  state::spawn_request(
      this, [] { return api::logout(); },
      [](AccountSection& section, std::expected<api::Json, api::ApiError> result) {
        section.on_logged_out(std::move(result));
      });
}

// Signing out shows itself through the status: the window then leaves the pages.
void AccountSection::on_logged_out(std::expected<api::Json, api::ApiError> result) {
  // Released on success and failure alike, so that a failed log-out can be tried again with the
  // same button.
  busy_ = false;
  if (result) {
    store_->refresh_status();
  } else {
    // Shown by the next render() as the "acc-error" callout; it stays until the next log-out click
    // clears it.
    error_ = result.error().message;
  }
  renders_.request();
}

void AccountSection::open_change_password() { store_->open_modal(new ChangePassword(*store_)); }

void AccountSection::open_delete_account() {
  // The button is disabled without a record, but this method is public and can be called
  // regardless, so a missing account becomes a missing e-mail instead of a dereferenced empty
  // optional.
  const auto& account = store_->state().account;
  store_->open_modal(new DeleteAccount(
      *store_, account ? std::optional<std::string>(account->email) : std::nullopt));
}

void AccountSection::render() {
  const state::StoreState& s = store_->state();
  callouts_.place(column_, kAccountCalloutsAt, account_callouts(s, error_),
                  [](const AccountCallouts& m) -> QWidget* {
                    // No widget at all when there is nothing to report. Otherwise both callouts
                    // share one holder, because the section has a single place in the column, and
                    // the log-out error comes first.
                    if (m.error.empty() && !m.load_error) return nullptr;
                    auto* holder = new QWidget;
                    auto* column = widgets::vbox(holder, 16);
                    if (!m.error.empty()) column->addWidget(callout("acc-error", m.error));
                    if (m.load_error) column->addWidget(callout("acc-load-error", *m.load_error));
                    return holder;
                  });
  body_.place(account_column_, kAccountBodyAt, account_body(s, busy_),
              [this](const AccountBody& m) { return render_body(m); });
  // Changing the password and deleting need a loaded record. Logging out depends on busy_ alone,
  // so it stays possible when the account could not be loaded.
  const bool no_account = !s.account;
  password_button_->set_el(BtnEl("acc-pw", QStringLiteral("修改密码"))
                               .kind(BtnKind::Secondary)
                               .small()
                               .icon(style::Icon::key)
                               .disabled(busy_ || no_account)
                               .on_click([this] { open_change_password(); }));
  logout_button_->set_el(BtnEl("acc-logout", QStringLiteral("退出登录"))
                             .kind(BtnKind::Secondary)
                             .small()
                             .icon(style::Icon::logout)
                             .disabled(busy_)
                             .on_click([this] { on_logout_click(); }));
  delete_button_->set_el(BtnEl("acc-delete", QStringLiteral("注销账号…"))
                             .kind(BtnKind::Danger)
                             .small()
                             .disabled(busy_ || no_account)
                             .on_click([this] { open_delete_account(); }));
}

QWidget* AccountSection::build_account_card() {
  // card() sets account_column_ to the card's inner column. The header goes in first, at index 0,
  // which is why the body's place is 1.
  widgets::Box* box = card("account-card", account_column_);
  QWidget* header = widgets::section_title(QStringLiteral("当前账号"));
  auto* actions = new QWidget;
  auto* row = widgets::hbox(actions, 8);
  // Only id and caption are given here; render() adds kind, icon, disabled state and click handler
  // before the constructor returns. The ids must match those used there.
  password_button_ = BtnEl("acc-pw", QStringLiteral("修改密码")).render();
  logout_button_ = BtnEl("acc-logout", QStringLiteral("退出登录")).render();
  row->addWidget(password_button_);
  row->addWidget(logout_button_);
  header->layout()->addWidget(actions);
  account_column_->addWidget(header);
  return box;
}

// There are three outcomes: a record with no failure shows the rows alone; a record after a failed
// load shows the rows, a hint that they are from the last good load, and the reload button; no
// record shows a sentence and the reload button.
QWidget* AccountSection::render_body(const AccountBody& m) {
  auto* body = new QWidget;
  auto* column = widgets::vbox(body);
  if (m.rows) {
    column->addWidget(
        widgets::kv_rows({{QStringLiteral("邮箱"), value_text(qs(m.rows->email))},
                          {QStringLiteral("设备"), value_text(qs(m.rows->devices))}}));
    if (m.load_failed) {
      column->addWidget(
          margined(widgets::hint(QStringLiteral("以上是最近一次成功加载的信息。")), {0, 8, 0, 0}));
    }
  } else {
    column->addWidget(widgets::muted_text(
        m.loading ? QStringLiteral("正在加载账号信息…")
                  : QStringLiteral("暂时无法读取账号信息，请检查网络后重试。")));
  }
  if (m.rows && !m.load_failed) return body;
  auto* reload_row = new QWidget;
  auto* row = widgets::hbox(reload_row, 0, {0, 12, 0, 0});
  // Without a record the button is present during a load too, but disabled and with the loading
  // caption. The handler captures the Store pointer by value and so does not reach back into the
  // section.
  row->addWidget(
      BtnEl("acc-reload", m.loading ? QStringLiteral("正在加载…") : QStringLiteral("重新加载"))
          .kind(BtnKind::Secondary)
          .small()
          .disabled(m.busy || m.loading)
          .on_click([store = store_] { store->refresh_account(); })
          .render());
  row->addStretch(1);
  column->addWidget(reload_row);
  return body;
}

QWidget* AccountSection::build_delete_card() {
  QVBoxLayout* column = nullptr;
  widgets::Box* box = card("delete-card", column);
  // The look is read, altered and set back, so that only the border differs from what card() gave.
  // The 0.28 blends the error colour into the usual border colour.
  widgets::BoxLook look = box->look();
  const style::Pal& p = style::pal();
  look.border = style::mix(p[Role::border], p[Role::err], 0.28f);
  box->set_look(look);
  QLabel* title = widgets::plain_label(QStringLiteral("注销账号"));
  style::set_face(title, {14, 600});
  widgets::set_ink(title, Role::err_text);
  column->addWidget(margined(title, {0, 0, 0, 12}));
  column->addWidget(
      margined(widgets::hint(QStringLiteral("注销后无法恢复：MCP 地址立即失效，账号的信息会被清除；"
                                            "之后这个邮箱可以重新注册。")),
               {0, 0, 0, 12}));
  auto* actions = new QWidget;
  auto* row = widgets::hbox(actions);
  // As with the header buttons, render() supplies the danger kind, the disabled state and the
  // handler.
  delete_button_ = BtnEl("acc-delete", QStringLiteral("注销账号…")).render();
  row->addWidget(delete_button_);
  row->addStretch(1);
  column->addWidget(actions);
  return box;
}

}  // namespace halvane::ui::pages::settings
