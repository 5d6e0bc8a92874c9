// The account tab in the window against the development core: logging out and landing on the
// sign-in step, changing the password (refused, then done, with the passwords kept out of the
// core's request record), deleting the account, and switching the security mails off.
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <fstream>
#include <memory>
#include <sstream>

#include "api/account.hpp"
#include "api/json.hpp"
#include "support/dev_core_ui_test.hpp"
#include "support/fake_store_links.hpp"
#include "support/test_secrets.hpp"
#include "ui/pages/settings/account_section.hpp"
#include "ui/pages/settings/delete_account.hpp"
#include "ui/shell/main_window.hpp"
#include "ui/state/store.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/state/store_links.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/controls.hpp"

namespace {

using api::Json;
using halvane::ui::pages::settings::AccountSection;
using halvane::ui::pages::settings::DeleteAccount;
using halvane::ui::state::PrefsFile;
using halvane::ui::state::SettingsTab;
using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;

// Drives the window by widget id, as a user would, and compares the widgets shown, the Store's
// state and the requests the core recorded. SetUp registers the computer, installs the Store and
// then builds the window on it; TearDown takes the last two down in reverse order. Window and test
// share one Store, reached through StoreHandle. Answers from the core arrive later, so a test
// waits with wait_for on something the answer changes before it reads the outcome.
constexpr const char* kEmail = "account@example.com";

class AccountAgainstDevCore : public test_support::DevCoreUiTest {
 protected:
  void SetUp() override {
    // A fatal assertion inside a called function returns from that function alone. The wrapper
    // makes SetUp return as well, so no window is built on a core that failed to start or a
    // computer that was not registered.
    ASSERT_NO_FATAL_FAILURE(DevCoreUiTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(register_this_computer(kEmail));
    // Must come before the first store() call below, which reaches the Store through this handle.
    StoreHandle::install(
        std::make_unique<Store>(PrefsFile(data_dir_ / "desktop-ui.json"),
                                test_support::without_update_service(
                                    halvane::ui::state::production_store_links(data_dir_))));
    // Chosen before the window exists, so the window comes up on the account tab and no test has
    // to navigate there.
    store().open_settings(SettingsTab::Account);
    window_ = std::make_unique<halvane::ui::shell::MainWindow>(store());
    window_->resize(1000, 900);
    window_->show();
    // The switch and the e-mail come from two separate reads, so both are awaited; otherwise a
    // test could start with half of the tab still loading.
    ASSERT_TRUE(wait_for([&] { return find("notify-sec") && shown_text().contains(kEmail); }));
  }
  void TearDown() override {
    // The window was built on a reference to the Store and has to go first. GoogleTest calls
    // TearDown after a fatal failure in SetUp too, when window_ may still be null; reset() accepts
    // that.
    window_.reset();
    StoreHandle::reset();
  }

  static Store& store() { return StoreHandle::get(); }

  // The shown widget of this id: a replaced one lingers, hidden, until its deferred deletion.
  template <class T = QWidget>
  T* find(const QString& id) const {
    for (T* w : window_->findChildren<T*>(id)) {
      if (w->isVisible()) return w;
    }
    // Null also stands for present but hidden, so the tests use it to check that something is not
    // shown.
    return nullptr;
  }
  QString shown_text() const {
    QStringList out;
    // Hidden labels are skipped, or text from a page or dialog no longer in view would satisfy a
    // contains() check.
    for (QLabel* label : window_->findChildren<QLabel*>()) {
      if (label->isVisible()) out << label->text();
    }
    return out.join('\n');
  }
  QString text_of(const QString& id) const {
    QWidget* w = find(id);
    auto* label = w ? w->findChild<QLabel*>() : nullptr;
    // Empty when the widget is absent or holds no label, so a comparison fails with a message
    // instead of crashing.
    return label ? label->text() : QString();
  }
  // Once the widget is where a click reaches it and, for a button, live: renders follow the
  // typing a turn later.
  void click(const QString& id) {
    // For a widget that is not a Button, such as the mail switch, the cast gives null and being
    // reachable is enough. A timeout returns from click alone; the calling test goes on.
    ASSERT_TRUE(wait_for([&] {
      QWidget* widget = find(id);
      auto* button = qobject_cast<widgets::Button*>(widget);
      return widget && reachable(widget) && (!button || button->el().is_live());
    })) << id.toStdString();
    // Looked up afresh, because a render during the wait may have replaced the widget.
    QWidget* widget = find(id);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }
  void type(const QString& id, const QString& text) {
    auto* input = find<QLineEdit>(id);
    ASSERT_NE(input, nullptr) << id.toStdString();
    // Without this a second attempt would append to the text kept from the first.
    input->clear();
    QTest::keyClicks(input, text);
  }
  bool toasted(const QString& text) const {
    for (const auto& t : store().state().toasts) {
      if (t.text == text) return true;
    }
    return false;
  }
  // Empty while no step is shown, which lets a wait poll it from the moment of the click.
  QString step_title() const {
    auto* label = find<QLabel>("step-title");
    return label ? label->text() : QString();
  }
  AccountSection* section() const { return window_->findChild<AccountSection*>(); }
  std::string request_record() const {
    // Taken as raw text rather than parsed, so a search covers whatever was written, not just
    // request bodies.
    std::ifstream in(data_dir_ / "devcore-requests.jsonl");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::unique_ptr<halvane::ui::shell::MainWindow> window_;
};

TEST_F(AccountAgainstDevCore, LoggingOutAsksAndLandsOnTheSignInStepTitledSignInAgain) {
  click("acc-logout");
  ASSERT_TRUE(store().state().confirm.has_value());
  EXPECT_EQ(store().state().confirm->body,
            "退出登录会断开这台电脑的远程连接。之后 AI 助手无法使用这台电脑，直到你重新登录。\n\n"
            "确定退出？");
  store().answer_confirm_no();
  // The section stays busy while its question is open. Waiting for that to end proves the "no" was
  // handled before the next line checks that nothing was sent.
  ASSERT_TRUE(wait_for([&] { return !section()->busy(); }));
  EXPECT_TRUE(recorded("POST", "/v1/auth/logout").empty());

  click("acc-logout");
  store().answer_confirm_yes();
  ASSERT_TRUE(wait_for([&] { return step_title() == "重新登录"; })) << step_title().toStdString();
  // One request in total: the declined question added none.
  EXPECT_EQ(recorded("POST", "/v1/auth/logout").size(), 1u);
  EXPECT_EQ(find("account-section"), nullptr);
}

TEST_F(AccountAgainstDevCore, AChangedPasswordIsRecordedRedactedAndSignsInAfterwards) {
  click("acc-pw");
  ASSERT_TRUE(wait_for([&] { return find("pw-current") != nullptr; }));
  // The new password and its repetition match, so the dialog's own checks pass and the refusal
  // comes from the core.
  type("pw-current", test_secrets::kWrongPassword);
  type("pw-new", test_secrets::kNewPassword);
  type("pw-confirm", test_secrets::kNewPassword);
  click("pw-ok");
  ASSERT_TRUE(wait_for([&] { return find("pw-error") != nullptr; }));
  EXPECT_EQ(find<QLineEdit>("pw-current")->text(), test_secrets::kWrongPassword);
  EXPECT_EQ(find<QLineEdit>("pw-new")->text(), test_secrets::kNewPassword);
  // Kept now because the dialog closes on success; compared below with the core's own answer.
  const QString refusal = text_of("pw-error");

  // Just this field is typed again. The second submission relies on the other two having kept
  // their texts.
  type("pw-current", test_secrets::kPassword);
  click("pw-ok");
  ASSERT_TRUE(wait_for([&] { return !store().state().modal; }));
  EXPECT_TRUE(toasted("密码已修改。其他设备需要重新登录，远程访问不受影响"));
  const auto sent = recorded("POST", "/v1/auth/change-password");
  // The refused and the accepted attempt are both recorded.
  ASSERT_EQ(sent.size(), 2u);
  for (const Json& body : sent) {
    EXPECT_EQ(body.dump(), R"({"old_password":"<redacted>","new_password":"<redacted>"})");
  }
  const std::string record = request_record();
  for (const char* secret :
       {test_secrets::kPassword, test_secrets::kWrongPassword, test_secrets::kNewPassword}) {
    EXPECT_EQ(record.find(secret), std::string::npos) << secret;
  }

  // This password is still wrong after the change, so asking the core directly yields the same
  // refusal without spelling the sentence out here.
  const auto wrong = api::change_password(test_secrets::kWrongPassword, "another-password-1");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(refusal.toStdString(), wrong.error().message) << "the core's own message";
  // A toast alone would not prove the change: the old password must fail and the new one must
  // work.
  EXPECT_FALSE(api::login(kEmail, test_secrets::kPassword));
  EXPECT_TRUE(api::login(kEmail, test_secrets::kNewPassword));
}

TEST_F(AccountAgainstDevCore, ADeletedAccountGivesWayToTheFirstRunFlow) {
  click("acc-delete");
  ASSERT_TRUE(wait_for([&] { return find("del-password") != nullptr; }));
  type("del-password", test_secrets::kWrongPassword);
  click("del-ack");
  ASSERT_TRUE(wait_for([&] { return window_->findChild<DeleteAccount*>()->acknowledged(); }));
  click("del-ok");
  ASSERT_TRUE(wait_for([&] { return find("del-error") != nullptr; }));
  EXPECT_EQ(find<QLineEdit>("del-password")->text(), test_secrets::kWrongPassword);
  EXPECT_TRUE(window_->findChild<DeleteAccount*>()->acknowledged());

  // The tick survived the refusal and is not clicked again, since another click would take it off.
  type("del-password", test_secrets::kPassword);
  click("del-ok");
  ASSERT_TRUE(wait_for([&] { return !store().state().modal; }));
  EXPECT_TRUE(toasted("账号已注销"));
  // A separate wait, because the dialog closing and the window changing over are two steps.
  ASSERT_TRUE(wait_for([&] { return find("onboard") != nullptr; }));
  EXPECT_EQ(find("account-section"), nullptr);
  // Refused and accepted attempt look the same once redacted, hence two equal bodies.
  EXPECT_EQ(recorded("POST", "/v1/account/delete"),
            (std::vector<Json>(2, Json{{"password", "<redacted>"}})));
}

TEST_F(AccountAgainstDevCore, SwitchingTheSecurityMailsOffShowsTheCoresAnswer) {
  // False while the switch is missing or inert, so the wait below ends when the save has been
  // answered, not while it is running.
  auto shows = [&](bool on) {
    auto* s = find<widgets::Switch>("notify-sec");
    return s && s->on() == on && !s->inert();
  };
  EXPECT_TRUE(shows(true));
  click("notify-sec");
  ASSERT_TRUE(wait_for([&] { return shows(false); }));
  EXPECT_EQ(recorded("PUT", "/v1/notifications"),
            (std::vector<Json>{Json{{"notify_security", false}}}));
  EXPECT_TRUE(toasted("已更新邮件提醒"));
}

}  // namespace
