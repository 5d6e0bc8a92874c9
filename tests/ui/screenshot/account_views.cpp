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
#include "support/fixture_home.hpp"
#include "support/scripted_core.hpp"
#include "ui/pages/settings/change_password.hpp"
#include "ui/pages/settings/delete_account.hpp"
#include "ui/pages/settings/settings.hpp"
#include "ui/state/store.hpp"
#include "view_registry.hpp"

namespace account_views {
namespace {

using namespace halvane::ui;
using namespace std::chrono_literals;

void run_requests() {
  for (int i = 0; i < 4; ++i) {
    screenshot_runtime().executor().run_all();
    QApplication::processEvents();
  }
}

state::Store& store() {
  static test_support::FixtureHome home;
  static auto* core = new test_support::ScriptedCore();
  static auto link = std::make_shared<test_support::FakeCoreLink>();
  static auto host = std::make_shared<test_support::FakeHost>();
  static auto sleeper = std::make_shared<test_support::FakeSleeper>();
  static state::Store* store = [] {
    screenshot_runtime();
    core->ok("GET /v1/notifications", R"({"notify_security":true})");
    api::Status status;
    status.runtime = "ready";
    status.tunnel = "online";
    status.logged_in = true;
    status.device_registered = true;
    link->set_status(status);
    api::Account account;
    account.id = "u1";
    account.email = "lin@example.com";
    account.devices_count = 2;
    account.device_limit = 3;
    link->set_account(account);
    auto* s = new state::Store(
        state::PrefsFile(home.path() / "desktop-ui.json"),
        state::StoreLinks{link, host, sleeper->sleeper(), state::offline_store_links().updater});
    s->apply_status(status);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!s->state().account && std::chrono::steady_clock::now() < deadline) {
      run_requests();
      std::this_thread::sleep_for(10ms);
    }
    s->open_settings(state::SettingsTab::Account);
    return s;
  }();
  return *store;
}

// The account tab, with a dialog over it as the shell places one over the window.
class AccountView final : public QWidget {
 public:
  AccountView() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->addWidget(new pages::settings::Settings(store(), this));
  }
  void set_dialog(QWidget* dialog) {
    dialog_ = dialog;
    dialog_->setParent(this);
    dialog_->setGeometry(rect());
    dialog_->show();
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (dialog_) dialog_->setGeometry(rect());
  }

 private:
  QWidget* dialog_ = nullptr;
};

void type(QWidget* dialog, const char* id, const QString& text) {
  dialog->findChild<QLineEdit*>(id)->setText(text);
}

std::unique_ptr<QWidget> account_tab() {
  auto view = std::make_unique<AccountView>();
  view->show();
  run_requests();
  return view;
}

std::unique_ptr<QWidget> change_password() {
  auto view = std::make_unique<AccountView>();
  auto* dialog = new pages::settings::ChangePassword(store());
  view->set_dialog(dialog);
  view->show();
  type(dialog, "pw-current", "correct-horse-7");
  type(dialog, "pw-new", "battery-staple-42");
  type(dialog, "pw-confirm", "battery-staple-24");
  dialog->submit();
  run_requests();
  return view;
}

std::unique_ptr<QWidget> delete_account() {
  auto view = std::make_unique<AccountView>();
  auto* dialog = new pages::settings::DeleteAccount(store(), "lin@example.com");
  view->set_dialog(dialog);
  view->show();
  type(dialog, "del-password", "correct-horse-7");
  dialog->toggle_ack();
  run_requests();
  return view;
}

[[maybe_unused]] const bool kRegistered =
    register_screenshot_view("settings-account", {account_tab, {1000, 900}}) &&
    register_screenshot_view("change-password", {change_password, {1000, 900}}) &&
    register_screenshot_view("delete-account", {delete_account, {1000, 900}});

}  // namespace
}  // namespace account_views
