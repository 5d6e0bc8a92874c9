// The settings account tab with a loaded account and the security mails on, and its two dialogs
// over it: changing the password after a confirmation that did not match, and deleting the
// account with the password typed and the acknowledgement ticked.
#include <QApplication>
#include <QLineEdit>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <chrono>
#include <memory>
#include <thread>

#include "screenshot_runtime.hpp"
#include "support/fake_store_links.hpp"
#include "ui/pages/settings/change_password.hpp"
#include "ui/pages/settings/delete_account.hpp"
#include "ui/pages/settings/settings.hpp"
#include "view_registry.hpp"
#include "view_state.hpp"

namespace account_views {
namespace {

using namespace halvane::ui;
using namespace std::chrono_literals;

// Alternates between queued requests and Qt events, because handling a reply may queue the next
// request. Four rounds are fixed, so callers that need a certain result have to check for it, as
// signed_in_store does.
void run_requests() {
  for (int i = 0; i < 4; ++i) {
    screenshot_runtime().executor().run_all();
    QApplication::processEvents();
  }
}

// A Store signed in with a loaded account, on the account tab.
state::Store& signed_in_store(ViewState& view_state) {
  // The two sources are separate: this setting comes from the scripted core, while the status and
  // the account come from the fake link below. Both are filled before the Store is created, so its
  // first read finds them.
  view_state.core().ok("GET /v1/notifications", R"({"notify_security":true})");
  api::Status status;
  status.runtime = "ready";
  status.tunnel = "online";
  status.logged_in = true;
  status.device_registered = true;
  auto link = std::make_shared<test_support::FakeCoreLink>();
  link->set_status(status);
  api::Account account;
  account.id = "u1";
  account.email = "lin@example.com";
  account.devices_count = 2;
  account.device_limit = 3;
  link->set_account(account);
  state::Store& store = view_state.add_live_store(link);
  // Applied directly too, so the Store holds the signed-in status without waiting for a read
  // through the link.
  store.apply_status(status);
  // The steady clock is not moved by changes to the system time. If no account arrives within 5 s
  // the loop just ends, and the view is built without one.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!store.state().account && std::chrono::steady_clock::now() < deadline) {
    run_requests();
    // Keeps the loop from spinning: with at least 10 ms a round, it makes about 500 rounds at most
    // before the deadline.
    std::this_thread::sleep_for(10ms);
  }
  store.open_settings(state::SettingsTab::Account);
  return store;
}

// The account tab, with a dialog over it as the shell places one over the window.
class AccountView final : public QWidget {
 public:
  explicit AccountView(state::Store& store) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->addWidget(new pages::settings::Settings(store, this));
  }
  void set_dialog(QWidget* dialog) {
    // The dialog stays out of the layout, so it covers the page and does not take space beside it.
    // setParent makes this view its owner and also hides it, which is why show() follows.
    dialog_ = dialog;
    dialog_->setParent(this);
    dialog_->setGeometry(rect());
    dialog_->show();
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    // Null on the plain account tab, which has no dialog. With one, the size taken in set_dialog
    // may predate the final window size, and this corrects it.
    if (dialog_) dialog_->setGeometry(rect());
  }

 private:
  QWidget* dialog_ = nullptr;
};

// Looks the field up by object name at any depth below the dialog. The id must exist, since the
// result is used without a check.
void type(QWidget* dialog, const char* id, const QString& text) {
  dialog->findChild<QLineEdit*>(id)->setText(text);
}

std::unique_ptr<QWidget> account_tab() {
  auto view_state = std::make_unique<ViewState>();
  auto view = std::make_unique<AccountView>(signed_in_store(*view_state));
  view->show();
  run_requests();
  return held(std::move(view_state), std::move(view));
}

// The dialog is in place before the view is shown, and the fields are filled before submit()
// because that call works on what they hold. The last round of requests lets the dialog's reaction
// reach the screen.
std::unique_ptr<QWidget> change_password() {
  auto view_state = std::make_unique<ViewState>();
  state::Store& store = signed_in_store(*view_state);
  auto view = std::make_unique<AccountView>(store);
  auto* dialog = new pages::settings::ChangePassword(store);
  view->set_dialog(dialog);
  view->show();
  type(dialog, "pw-current", "correct-horse-7");
  type(dialog, "pw-new", "battery-staple-42");
  type(dialog, "pw-confirm", "battery-staple-24");
  dialog->submit();
  run_requests();
  return held(std::move(view_state), std::move(view));
}

std::unique_ptr<QWidget> delete_account() {
  auto view_state = std::make_unique<ViewState>();
  state::Store& store = signed_in_store(*view_state);
  auto view = std::make_unique<AccountView>(store);
  // The same address as the account in signed_in_store, so the dialog and the page behind it
  // agree.
  auto* dialog = new pages::settings::DeleteAccount(store, "lin@example.com");
  view->set_dialog(dialog);
  view->show();
  type(dialog, "del-password", "correct-horse-7");
  dialog->toggle_ack();
  run_requests();
  return held(std::move(view_state), std::move(view));
}

// The chain stops at the first registration that yields false, and the views after it would then
// not be registered.
[[maybe_unused]] const bool kRegistered =
    register_screenshot_view("settings-account", {account_tab, {1000, 900}}) &&
    register_screenshot_view("change-password", {change_password, {1000, 900}}) &&
    register_screenshot_view("delete-account", {delete_account, {1000, 900}});

}  // namespace
}  // namespace account_views
