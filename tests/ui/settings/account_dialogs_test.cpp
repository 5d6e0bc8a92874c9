// The account tab's two dialogs in the window against a scripted core: the password checks
// before anything is sent, buttons and Enter that do nothing while a field is empty, the locked
// dialog while its request runs, the core's refusal with the texts kept, and what success closes
// and reads again.
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "account_fixture.hpp"
#include "support/test_secrets.hpp"
#include "ui/pages/settings/change_password.hpp"
#include "ui/pages/settings/delete_account.hpp"
#include "ui/shell/main_window.hpp"
#include "ui/widgets/controls.hpp"

namespace settings_test {
namespace {

using halvane::ui::pages::settings::ChangePassword;
using halvane::ui::pages::settings::DeleteAccount;

// Opens each dialog from the account tab of a whole window and steps it by hand: an action queues
// a request, the test examines the dialog in that state, and settle() then lets the scripted
// answer arrive. Outcomes are read from the widgets, the Store's state and the bodies the scripted
// core received. The link's call list is emptied whenever it is taken, so a status count covers
// what happened since the previous take.
constexpr const char* kChangeRoute = "POST /v1/auth/change-password";
constexpr const char* kDeleteRoute = "POST /v1/account/delete";
// One sentence serves both bounds, so too short and too long are expected to read the same.
constexpr const char* kLength = "新密码需要 8～128 个字符";

class AccountDialogs : public AccountFixture {
 protected:
  AccountDialogs() {
    store().open_settings(SettingsTab::Account);
    main_ = std::make_unique<halvane::ui::shell::MainWindow>(store());
    main_->resize(1000, 900);
    main_->show();
    // The loads started by opening the tab finish here and their calls are then dropped, so
    // status_reads() in a test starts from zero.
    settle();
    link_->take_calls();
  }
  // The window works on the Store, so it is closed before the base fixture is torn down.
  ~AccountDialogs() override { main_.reset(); }

  QLineEdit* input(const QString& id) const { return find<QLineEdit>(id); }
  // Replaces all three texts. An empty argument leaves its field cleared, and the events are
  // processed at the end because the buttons follow the typing a turn later.
  void fill(const QString& current, const QString& password, const QString& confirmation) {
    for (auto [id, text] : {std::pair{"pw-current", current}, std::pair{"pw-new", password},
                            std::pair{"pw-confirm", confirmation}}) {
      input(id)->clear();
      if (!text.isEmpty()) type(id, text);
    }
    test_support::process_ui_events();
  }
  // Goes straight to the named widget, whichever one has the focus.
  void key(const QString& id, Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* target = find(id);
    ASSERT_NE(target, nullptr) << id.toStdString();
    QTest::keyClick(target, k, modifiers);
    test_support::process_ui_events();
  }
  bool visible(const QString& id) const {
    QWidget* w = find(id);
    return w && w->isVisible();
  }
  // Sent to the window itself, not to a field, so it tests how the window closes its dialogs.
  void escape() {
    QTest::keyClick(main_.get(), Qt::Key_Escape);
    test_support::process_ui_events();
  }
  // The id must be present, as the result of find is used directly; the caller asserts first that
  // the dialog is visible.
  QString shown_text_in(const QString& id) const {
    QStringList out;
    for (QLabel* label : find(id)->findChildren<QLabel*>()) {
      if (label->isVisible()) out << label->text();
    }
    return out.join('\n');
  }
  // Taking the calls empties the list: a second call in a row counts just what came in between.
  long status_reads() { return std::ranges::count(link_->take_calls(), std::string("status")); }

  std::unique_ptr<halvane::ui::shell::MainWindow> main_;
};

TEST_F(AccountDialogs, ThePasswordChecksRunBeforeSendingAndTheNextSubmitClearsTheMessage) {
  click("acc-pw");
  ASSERT_TRUE(visible("pw-modal"));
  EXPECT_EQ(main_->focusWidget(), input("pw-current"));
  EXPECT_EQ(input("pw-current")->echoMode(), QLineEdit::Password);
  // The rows sit at the edges of the rules: 7 and 129 characters against 8～128, and a repetition
  // that differs in its last letter. The "short" row is both too short and equal to the current
  // password, and fixes that the length is reported first.
  struct Case {
    QString current, password, confirmation;
    QString message;
  } cases[] = {
      {"old-password", "1234567", "1234567", kLength},
      {"old-password", QString(129, 'a'), QString(129, 'a'), kLength},
      {"short", "short", "short", kLength},
      {"old-password", "new-password", "new-passwore", "两次输入的新密码不一致"},
      {"old-password", "old-password", "old-password", "新密码不能与当前密码相同"},
  };
  for (const Case& c : cases) {
    fill(c.current, c.password, c.confirmation);
    click("pw-ok");
    EXPECT_EQ(text_of("pw-error"), c.message) << c.password.toStdString();
  }
  EXPECT_TRUE(core_.sent_to(kChangeRoute).empty());

  core_.on(kChangeRoute, {refusal("当前密码不正确")});
  // Two spaces and six characters make exactly 8, the lower bound. Trimmed, the password would
  // have 6 and be turned down before sending.
  fill("old-password", "  一二三四五六", "  一二三四五六");
  click("pw-ok");
  // Checked before settle(), so the message left by the last row was cleared by the submission,
  // not by an answer.
  EXPECT_FALSE(visible("pw-error")) << "a submission clears the message first";
  settle();
  EXPECT_EQ(bodies(kChangeRoute),
            std::vector<std::string>{
                R"({"old_password":"old-password","new_password":"  一二三四五六"})"})
      << "eight characters with the spaces, sent as typed, without the confirmation";
}

TEST_F(AccountDialogs, WithAnEmptyFieldNeitherTheButtonNorEnterDoesAnything) {
  click("acc-pw");
  const std::vector<QString> ids{"pw-current", "pw-new", "pw-confirm"};
  for (const QString& empty : ids) {
    // The filled fields hold "1" and "2", which break the length rule. Had a submission got
    // through, pw-error would show, so its absence proves nothing was submitted.
    fill(empty == "pw-current" ? "" : "old-password", empty == "pw-new" ? "" : "1",
         empty == "pw-confirm" ? "" : "2");
    EXPECT_FALSE(live("pw-ok")) << empty.toStdString();
    for (const QString& id : ids) {
      key(id, Qt::Key_Return);
      key(id, Qt::Key_Enter, Qt::ShiftModifier);
    }
    EXPECT_FALSE(visible("pw-error")) << "no message for an empty field";
  }
  // The same texts with no field empty: now the length message does appear, which shows that the
  // silence above came from the empty field.
  fill("old-password", "1", "2");
  EXPECT_TRUE(live("pw-ok"));
  key("pw-confirm", Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(text_of("pw-error"), kLength) << "Enter with a modifier submits too";
  EXPECT_TRUE(core_.sent_to(kChangeRoute).empty());
}

TEST_F(AccountDialogs, WhileTheChangeRunsTheDialogIsLockedAndARefusalKeepsTheTexts) {
  click("acc-pw");
  // A QPointer turns null when its object is destroyed, which the check after Escape below relies
  // on.
  QPointer<ChangePassword> dialog = find<ChangePassword>("pw-dialog");
  fill(test_secrets::kWrongPassword, test_secrets::kNewPassword, test_secrets::kNewPassword);
  core_.on(kChangeRoute, {refusal("邮箱或密码不正确。", 400)});
  // The answer is not delivered until settle(), so everything up to there sees the dialog with its
  // request running.
  click("pw-ok");
  EXPECT_EQ(button_label("pw-ok"), "正在修改…");
  EXPECT_FALSE(find<widgets::Button>("pw-ok")->el().is_loading()) << "a label, no spinner";
  EXPECT_FALSE(live("pw-ok"));
  EXPECT_FALSE(live("pw-cancel"));
  for (const char* id : {"pw-current", "pw-new", "pw-confirm"}) {
    EXPECT_FALSE(input(id)->isEnabled()) << id;
  }
  EXPECT_TRUE(store().state().modal_busy);
  escape();
  EXPECT_TRUE(visible("pw-modal")) << "Escape leaves a dialog whose request runs";
  // Calling the method goes past the dead button and shows that submit() itself turns down a
  // second run.
  dialog->submit();
  settle();
  EXPECT_EQ(core_.sent_to(kChangeRoute).size(), 1u) << "one submission at a time";

  EXPECT_EQ(text_of("pw-error"), "邮箱或密码不正确。");
  EXPECT_EQ(input("pw-current")->text(), test_secrets::kWrongPassword);
  EXPECT_EQ(input("pw-new")->text(), test_secrets::kNewPassword);
  EXPECT_EQ(input("pw-confirm")->text(), test_secrets::kNewPassword);
  EXPECT_FALSE(store().state().modal_busy);
  EXPECT_TRUE(input("pw-current")->isEnabled());
  EXPECT_TRUE(toasts().empty()) << "failures stay inside the dialog";

  // The same key that was ignored above closes the dialog now that the request has ended.
  escape();
  EXPECT_TRUE(dialog.isNull()) << "a closed dialog is destroyed with its inputs";
  EXPECT_EQ(input("pw-current"), nullptr);
  click("acc-pw");
  EXPECT_TRUE(input("pw-current")->text().isEmpty()) << "every opening starts empty";
  EXPECT_FALSE(visible("pw-error"));
}

TEST_F(AccountDialogs, AChangedPasswordToastsClosesAndReadsTheStatusAtOnce) {
  click("acc-pw");
  fill(test_secrets::kPassword, test_secrets::kNewPassword, test_secrets::kNewPassword);
  core_.ok(kChangeRoute, R"({"ok":true})");
  // Submits with Enter where the other tests use the button, covering that path through to
  // success.
  key("pw-confirm", Qt::Key_Return);
  settle();
  EXPECT_EQ(toasts(),
            (std::vector<ShownToast>{
                {"密码已修改。其他设备需要重新登录，远程访问不受影响", ToastKind::Success}}));
  EXPECT_FALSE(store().state().modal);
  EXPECT_FALSE(store().state().modal_busy);
  EXPECT_EQ(find("pw-dialog"), nullptr);
  // The constructor emptied the call list, so this one read was caused by the change.
  EXPECT_EQ(status_reads(), 1);
}

TEST_F(AccountDialogs, DeletingWaitsForThePasswordAndTheTickAndKeepsBothOnARefusal) {
  click("acc-delete");
  ASSERT_TRUE(visible("del-modal"));
  EXPECT_TRUE(shown_text_in("del-modal").contains("a@b.c")) << "the e-mail under the title";
  EXPECT_EQ(main_->focusWidget(), input("del-password"));
  EXPECT_FALSE(live("del-ok"));
  type("del-password", test_secrets::kWrongPassword);
  EXPECT_FALSE(live("del-ok")) << "the tick is missing";
  // Enter is tried here without the tick and below without the password; the empty list of sent
  // requests covers both.
  key("del-password", Qt::Key_Return);
  click("del-ack");
  EXPECT_TRUE(find<DeleteAccount>("del-dialog")->acknowledged());
  input("del-password")->clear();
  test_support::process_ui_events();
  EXPECT_FALSE(live("del-ok")) << "the password is missing";
  key("del-password", Qt::Key_Return);
  EXPECT_TRUE(core_.sent_to(kDeleteRoute).empty());

  // The tick set earlier is still on, so the password alone brings the button to life.
  type("del-password", test_secrets::kWrongPassword);
  EXPECT_TRUE(live("del-ok"));
  core_.on(kDeleteRoute, {refusal("邮箱或密码不正确。", 400)});
  click("del-ok");
  EXPECT_EQ(button_label("del-ok"), "正在注销…");
  EXPECT_FALSE(live("del-cancel"));
  EXPECT_FALSE(input("del-password")->isEnabled());
  click("del-ack");
  find<DeleteAccount>("del-dialog")->toggle_ack();
  EXPECT_TRUE(find<DeleteAccount>("del-dialog")->acknowledged()) << "the tick is inert while busy";
  escape();
  EXPECT_TRUE(visible("del-modal"));
  settle();
  // The password is the whole body: the tick stays in the dialog and is not sent.
  EXPECT_EQ(bodies(kDeleteRoute), std::vector<std::string>{std::string(R"({"password":")") +
                                                           test_secrets::kWrongPassword + "\"}"});
  EXPECT_EQ(text_of("del-error"), "邮箱或密码不正确。");
  EXPECT_EQ(input("del-password")->text(), test_secrets::kWrongPassword);
  EXPECT_TRUE(find<DeleteAccount>("del-dialog")->acknowledged());
  // Password and tick were both kept, so the retry below needs no further input.
  EXPECT_TRUE(live("del-ok"));

  core_.ok(kDeleteRoute, R"({"ok":true})");
  click("del-ok");
  settle();
  // A single toast after two attempts: the refusal raised none.
  EXPECT_EQ(toasts(), (std::vector<ShownToast>{{"账号已注销", ToastKind::Info}}));
  EXPECT_FALSE(store().state().modal);
  // Also counted over both attempts, so the refused one asked for no status.
  EXPECT_EQ(status_reads(), 1);
  EXPECT_TRUE(store().state().account) << "the dialog leaves signing out to the status";
}

}  // namespace
}  // namespace settings_test
