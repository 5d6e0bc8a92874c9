#pragma once

#include <QWidget>
#include <expected>
#include <string>

#include "api/error.hpp"
#include "api/json.hpp"
#include "ui/pages/settings/account_models.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QVBoxLayout;

namespace widgets {
class Button;
}

namespace halvane::ui::pages::settings {

class Notifications;

// The settings account tab: the signed-in account's e-mail and computers (the Store's record,
// read when the tab opens without one), changing the password, logging out behind a question,
// the security-mail card and the way to delete the account. The two dialogs live in the Store's
// modal slot, not in the tab.
class AccountSection : public QWidget {
  Q_OBJECT
 public:
  // Starts the notification load, and one account load when the Store has no account and none
  // is under way.
  explicit AccountSection(state::Store& store, QWidget* parent = nullptr);

  // Busy from the click until the question is declined or the log-out has answered.
  void on_logout_click();
  void log_out(bool yes);
  void open_change_password();
  void open_delete_account();

  bool busy() const { return busy_; }
  const std::string& error() const { return error_; }
  Notifications* notifications() const { return notifications_; }

 private:
  void on_logged_out(std::expected<api::Json, api::ApiError> result);
  void render();
  QWidget* build_account_card();
  QWidget* build_delete_card();
  QWidget* render_callouts(const AccountCallouts& m);
  QWidget* render_body(const AccountBody& m);

  state::Store* store_;
  std::string error_;
  bool busy_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  QVBoxLayout* account_column_;
  widgets::Button* password_button_;
  widgets::Button* logout_button_;
  widgets::Button* delete_button_;
  Notifications* notifications_;
  widgets::ModelSection<AccountCallouts> callouts_;
  widgets::ModelSection<AccountBody> body_;
};

}  // namespace halvane::ui::pages::settings
