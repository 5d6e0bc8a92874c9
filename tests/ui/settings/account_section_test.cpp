// The settings account tab against a scripted core: when it reads the account, what it shows of
// the Store's record and of a failed read, logging out behind a question, and the security-mail
// card with its switch moved only by the core's answer.
#include <functional>

#include "account_fixture.hpp"
#include "ui/pages/settings/notifications.hpp"
#include "ui/widgets/controls.hpp"

namespace settings_test {
namespace {

using halvane::ui::pages::settings::Notifications;
using test_support::FakeCoreLink;

// Answers come from two sources: link_ serves the Store's own account and status reads, core_
// serves the routes the tab calls itself. A test sets an answer before the action that needs it,
// looks at the tab while the job is still queued, then lets settle() deliver the reply. Taking the
// link's calls, directly or through account_reads(), empties that list, whereas sent_to keeps
// growing through a test; the expected counts depend on this difference.
constexpr const char* kMailRoute = "GET /v1/notifications";
constexpr const char* kSaveRoute = "PUT /v1/notifications";
constexpr const char* kLogoutRoute = "POST /v1/auth/logout";

class AccountTab : public AccountFixture {
 protected:
  // A new sign-in: the Store drops its account and reads it again with the link's answer.
  void sign_in_again() {
    api::Status status = test_support::settled_status();
    // The revision has to differ from the last one for the Store to see a new sign-in. It is
    // raised before use, so the first call sends 2.
    status.auth_revision = ++revision_;
    apply_status(status);
  }
  // Needs the tab to be open: without a page account_tab() is null and is followed here.
  Notifications* mail() const { return account_tab()->notifications(); }
  // Null until the mail choice has been read, as the card has no switch to show before that.
  widgets::Switch* mail_switch() const { return find<widgets::Switch>("notify-sec"); }

  std::uint64_t revision_ = 1;
};

TEST_F(AccountTab, TheAccountIsReadOnlyWhenTheStoreHoldsNoneAndNoneIsUnderWay) {
  struct Case {
    const char* why;
    std::function<void()> prepare;
    // Reads that reach the core while the tab opens: a read under way is the Store's own.
    long reads;
  } cases[] = {
      {"an account held", [] {}, 0},
      {"a read under way", [this] { sign_in_again(); }, 1},
      {"neither",
       [this] {
         // The failed read leaves the Store with no account and no read running. The good answer
         // is put back afterwards so that the read made by the opening tab succeeds.
         link_->set_account(FakeCoreLink::failure("X"));
         sign_in_again();
         settle();
         link_->set_account(account("a@b.c", 3, 5));
       },
       1},
  };
  for (const Case& c : cases) {
    // Drops the page of the previous case, so each case opens a new tab.
    delete page_.data();
    c.prepare();
    // Called for its effect of emptying the list. A read is listed when it runs, not when it is
    // queued, so the one queued by sign_in_again() still counts below: 1 for "a read under way",
    // where a tab that asked as well would make it 2.
    account_reads();
    const auto mail_reads = core_.sent_to(kMailRoute).size();
    open(SettingsTab::Account);
    EXPECT_EQ(account_reads(), c.reads) << c.why;
    EXPECT_EQ(core_.sent_to(kMailRoute).size(), mail_reads + 1) << c.why;
    EXPECT_TRUE(shown_text().contains("3 / 5 台")) << c.why;
  }

  click("settings-tab-1");
  click("settings-tab-0");
  settle();
  EXPECT_EQ(account_reads(), 0);
  // Three openings in the loop and this return make 4.
  EXPECT_EQ(core_.sent_to(kMailRoute).size(), 4u) << "returning reads the mail choice again";
}

TEST_F(AccountTab, RepliesThatArriveAfterTheTabWasLeftChangeNothing) {
  show_page(SettingsTab::Account);
  click("acc-logout");
  ASSERT_TRUE(answer_prompt(true));
  // Marks where the first visit's jobs end. With two pending they hold indexes 0 and 1, so
  // run_job(2) below takes the oldest job of the second visit and leaves both earlier ones
  // waiting.
  const std::size_t first_visit = rt_.executor().pending();
  // Leaving and returning gives a second tab while the first one's jobs are still queued.
  store().open_settings(SettingsTab::Device);
  store().open_settings(SettingsTab::Account);
  // The loads of the visit that is shown now answer first ...
  while (rt_.executor().pending() > first_visit) rt_.executor().run_job(first_visit);
  test_support::process_ui_events();
  ASSERT_NE(mail_switch(), nullptr);
  // ... then the left visit's load and log-out, with what the core says by then.
  core_.on(kMailRoute, {refusal("读不到")});
  settle();
  EXPECT_EQ(core_.sent_to(kLogoutRoute).size(), 1u) << "the log-out did run";
  EXPECT_EQ(std::ranges::count(link_->take_calls(), std::string("status")), 0)
      << "its reply found no tab to ask for the status";
  // Had the new tab taken the late mail reply, its error would read 读不到; these lines show that it
  // kept its own state.
  EXPECT_TRUE(mail()->error().empty());
  EXPECT_TRUE(mail_switch()->on());
  EXPECT_FALSE(account_tab()->busy());
}

TEST_F(AccountTab, TheRecordShowsPlainDecimalsWhateverTheirSize) {
  // A count of seven digits would reveal grouping such as 1,234,567, and a limit of 0 must appear
  // as a number, not as a gap.
  link_->set_account(account("big@example.com", 1234567, 0));
  sign_in_again();
  open(SettingsTab::Account);
  EXPECT_TRUE(shown_text().contains("big@example.com"));
  EXPECT_TRUE(shown_text().contains("1234567 / 0 台")) << shown_text().toStdString();
  EXPECT_FALSE(shown("acc-reload"));
  for (const char* id : {"acc-pw", "acc-logout", "acc-delete"}) EXPECT_TRUE(live(id)) << id;
}

TEST_F(AccountTab, AFailedReadShowsItsSentenceTheReloadButtonAndTheEarlierRecordNote) {
  const QString sentence = "账号信息暂时加载不出来：X。可以稍后重试，网络问题不会让你退出登录。";
  open(SettingsTab::Account);
  link_->set_account(FakeCoreLink::failure("X"));
  // A refresh keeps the record the Store holds, so the failure appears beside the earlier figures.
  store().refresh_account();
  settle();
  EXPECT_EQ(text_of("acc-load-error"), sentence);
  EXPECT_TRUE(shown_text().contains("3 / 5 台")) << "the earlier record stays";
  EXPECT_TRUE(shown_text().contains("以上是最近一次成功加载的信息。"));
  EXPECT_EQ(button_label("acc-reload"), "重新加载");
  for (const char* id : {"acc-pw", "acc-logout", "acc-reload", "acc-delete"}) {
    EXPECT_TRUE(live(id)) << id;
  }

  // Unlike a refresh, this drops the record, and the link still answers with the failure.
  sign_in_again();
  // Events are processed but the queued read is not run, which holds the tab in its loading state
  // for the checks below.
  test_support::process_ui_events();
  EXPECT_TRUE(shown_text().contains("正在加载账号信息…"));
  EXPECT_EQ(button_label("acc-reload"), "正在加载…");
  for (const char* id : {"acc-pw", "acc-reload", "acc-delete"}) EXPECT_FALSE(live(id)) << id;
  settle();
  EXPECT_EQ(text_of("acc-load-error"), sentence);
  EXPECT_TRUE(shown_text().contains("暂时无法读取账号信息，请检查网络后重试。"));
  EXPECT_FALSE(shown_text().contains("以上是最近一次成功加载的信息。")) << "no record to vouch for";
  // Password and deletion need a record to act on; reloading is what can bring one back.
  EXPECT_FALSE(live("acc-pw"));
  EXPECT_FALSE(live("acc-delete"));
  EXPECT_TRUE(live("acc-reload"));

  link_->set_account(account("a@b.c", 3, 5));
  account_reads();
  click("acc-reload");
  EXPECT_FALSE(shown("acc-load-error")) << "a new read clears the old failure";
  settle();
  EXPECT_TRUE(shown_text().contains("3 / 5 台"));
  EXPECT_FALSE(shown("acc-reload"));
  EXPECT_EQ(account_reads(), 1);
}

TEST_F(AccountTab, LoggingOutAsksFirstAndKeepsEverythingStillUntilAnswered) {
  open(SettingsTab::Account);
  // The failed refresh brings up the reload button too, so all four can be checked while the
  // question is open.
  link_->set_account(FakeCoreLink::failure("X"));
  store().refresh_account();
  settle();
  click("acc-logout");
  for (const char* id : {"acc-pw", "acc-logout", "acc-reload", "acc-delete"}) {
    EXPECT_FALSE(live(id)) << id << " while the question is open";
  }
  const QString asked_body = store().state().confirm->body;
  // The button is dead by now, so the handler is called directly to test its own guard.
  account_tab()->on_logout_click();
  EXPECT_EQ(store().state().confirm->body, asked_body) << "a second click asks nothing";
  const auto asked = answer_prompt(false);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->title, "退出登录");
  EXPECT_EQ(asked->body,
            "退出登录会断开这台电脑的远程连接。之后 AI 助手无法使用这台电脑，直到你重新登录。"
            "\n\n确定退出？");
  EXPECT_EQ(asked->label, "退出登录");
  EXPECT_TRUE(asked->danger);
  settle();
  // A "no" sends nothing and is not reported as an error.
  EXPECT_TRUE(core_.sent_to(kLogoutRoute).empty());
  EXPECT_FALSE(account_tab()->busy());
  EXPECT_TRUE(account_tab()->error().empty());
  EXPECT_TRUE(live("acc-logout"));

  click("acc-logout");
  // The Store holds one question at a time. The log-out waiting on the replaced one must still get
  // an answer, or the tab would stay busy.
  store().confirm("另一个问题", "？", "好", false);
  test_support::process_ui_events();
  EXPECT_FALSE(account_tab()->busy()) << "a replaced question counts as no";
  answer_prompt(false);
  settle();
  EXPECT_TRUE(core_.sent_to(kLogoutRoute).empty());
}

TEST_F(AccountTab, AFailedLogOutStaysShownUntilTheNextClickAndASuccessReadsTheStatus) {
  open(SettingsTab::Account);
  core_.on(kLogoutRoute, {refusal("退出失败")});
  click("acc-logout");
  answer_prompt(true);
  // Before settle(), so this is the state with the log-out sent off and not yet answered.
  EXPECT_TRUE(account_tab()->busy());
  settle();
  EXPECT_EQ(text_of("acc-error"), "退出失败");
  EXPECT_TRUE(live("acc-logout"));
  EXPECT_EQ(std::ranges::count(link_->take_calls(), std::string("status")), 0);

  core_.ok(kLogoutRoute, R"({"ok":true})");
  click("acc-logout");
  // Cleared by the click itself, before the new question is answered.
  EXPECT_FALSE(shown("acc-error"));
  answer_prompt(true);
  settle();
  EXPECT_EQ(core_.sent_to(kLogoutRoute).size(), 2u);
  // The list was emptied after the failure, so this read belongs to the successful log-out.
  EXPECT_EQ(std::ranges::count(link_->take_calls(), std::string("status")), 1);
  EXPECT_FALSE(account_tab()->busy());
}

TEST_F(AccountTab, TheSwitchSendsTheFlippedChoiceAndShowsWhatTheCoreStored) {
  open(SettingsTab::Account);
  ASSERT_NE(mail_switch(), nullptr);
  EXPECT_TRUE(mail_switch()->on());
  // The answer contradicts the request on purpose: the click asks for false and the core reports
  // true. A switch that followed the click would end up off.
  core_.ok(kSaveRoute, R"({"notify_security":true})");
  click("notify-sec");
  EXPECT_TRUE(mail_switch()->inert());
  EXPECT_TRUE(mail_switch()->on()) << "not moved ahead of the answer";
  click("notify-sec");
  // Goes past the inert switch to show that the method also ignores a call while a save is
  // running.
  mail()->toggle_security();
  settle();
  EXPECT_EQ(bodies(kSaveRoute), std::vector<std::string>{R"({"notify_security":false})"})
      << "clicks while saving send nothing";
  EXPECT_TRUE(mail_switch()->on()) << "the core kept them on";
  EXPECT_FALSE(mail_switch()->inert());
  EXPECT_EQ(toasts(), (std::vector<ShownToast>{{"已更新邮件提醒", ToastKind::Info}}));

  core_.on(kSaveRoute, {refusal("Not Found", 404)});
  click("notify-sec");
  settle();
  EXPECT_EQ(text_of("notify-error"), "Not Found") << "a 404 on a save is an ordinary failure";
  EXPECT_TRUE(shown("notify-card"));
  EXPECT_TRUE(mail_switch()->on());
  // Still the toast of the first save: the failed one added none.
  EXPECT_EQ(toasts().size(), 1u);

  // This time the answer agrees with the click, so the switch does move.
  core_.ok(kSaveRoute, R"({"notify_security":false})");
  click("notify-sec");
  EXPECT_FALSE(shown("notify-error")) << "the next save clears the message";
  settle();
  EXPECT_FALSE(mail_switch()->on());
}

TEST_F(AccountTab, A404OnTheFirstReadHidesTheCardAndOtherFailuresShowAboveLoading) {
  // On a read, a 404 is taken to mean that this core has no mail settings: the card disappears
  // without an error, and the deletion card stays.
  core_.on(kMailRoute, {refusal("Not Found", 404)});
  open(SettingsTab::Account);
  EXPECT_FALSE(shown("notify-card"));
  EXPECT_TRUE(mail()->unsupported());
  EXPECT_TRUE(mail()->error().empty());
  EXPECT_FALSE(shown_text().contains("邮件提醒"));
  EXPECT_TRUE(shown("delete-card"));

  core_.on(kMailRoute, {refusal("连不上")});
  // Returning to the tab reads again, so the earlier 404 does not keep the card hidden.
  click("settings-tab-1");
  click("settings-tab-0");
  settle();
  EXPECT_TRUE(shown("notify-card"));
  EXPECT_EQ(text_of("notify-error"), "连不上");
  // The labels are joined by line breaks, so this match also proves the order: the error directly
  // above the loading line.
  EXPECT_TRUE(shown_text().contains("连不上\n加载中…")) << shown_text().toStdString();
  // With no choice read there is no state for a switch to show.
  EXPECT_EQ(mail_switch(), nullptr);
}

}  // namespace
}  // namespace settings_test
