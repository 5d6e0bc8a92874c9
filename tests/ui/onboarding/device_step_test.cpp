// The device step and its list of the account's computers against a scripted core.
#include "onboarding_fixture.hpp"
#include "ui/parts/url_box.hpp"
#include "ui/widgets/controls.hpp"

namespace onboarding_test {
namespace {

using halvane::ui::state::PageKind;

// Two computers in the core's order; the second is the possible duplicate, with 7 projects.
constexpr const char* kTwoComputers = R"([
  {"id":"dev_a","name":"办公室电脑","online":true,"created_at":"2026-10-01T08:00:00Z",
   "this_device":false,"client_os":"windows","possible_duplicate":false,
   "projects_announced":true,"projects":[{"id":"p1","name":"site"}],"projects_total":1},
  {"id":"dev_b","name":"我的电脑","online":false,"created_at":"2026-10-02T08:00:00Z",
   "this_device":false,"client_os":"Windows","possible_duplicate":true,"projects_announced":true,
   "projects":[{"id":"1","name":"a"},{"id":"2","name":"b"},{"id":"3","name":"c"},
               {"id":"4","name":"d"},{"id":"5","name":"e"},{"id":"6","name":"f"},
               {"id":"7","name":"g"}],"projects_total":7}])";

class DeviceStepTest : public OnboardingFixture {
 protected:
  // Call this before open(). The account is handed over before the status, so a read started by
  // the new status finds it, and settle() lets the Store take in both.
  void sign_in(const api::Status& status, const api::Account& acc) {
    link_->set_account(acc);
    set_status(status);
    settle();
  }
};

TEST_F(DeviceStepTest, ABlankNameRegistersAsMyComputerAndTheDoneStepMasksTheAddress) {
  sign_in(signed_in("not_bound"), account(3, 1));
  open();
  EXPECT_EQ(text_of("step-title"), "登记这台电脑");
  // address_changed is what brings up the notice about the new address further down; the token
  // inside mcp_url is the part that must not be shown.
  core_.ok(
      "POST /v1/device/register",
      R"({"device_id":"dev_1","mcp_url":"https://mcp.halvane.app/d/hlv_cap_0123456789abcdefghijklm/mcp","rebound":false,"address_changed":true})");
  // Three spaces trim to an empty name, and the step then sends its default name instead.
  type("device-name", "   ");
  (void)link_->take_calls();
  click("dev-register");
  EXPECT_EQ(text_of("dev-register"), "正在登记，请稍候…");
  settle();
  EXPECT_EQ(bodies("POST /v1/device/register"), std::vector<std::string>{R"({"name":"我的电脑"})"});
  // The hold keeps the done step on screen although the computer is now registered. Without it the
  // user could lose sight of the new address; enter-app releases it and opens the projects page.
  ASSERT_TRUE(store().state().onboarding_hold.has_value());
  EXPECT_EQ(store().state().onboarding_hold->auth_revision, 5u);
  EXPECT_EQ(link_->take_calls(), (std::vector<std::string>{"status", "account"}));
  EXPECT_EQ(text_of("step-title"), "完成，可以开始用了");
  EXPECT_TRUE(shown_texts().contains("MCP 地址已更换。请把下面的新地址重新填到网页版 AI 助手里。"));
  auto* box = flow_->findChild<halvane::ui::parts::UrlBox*>();
  ASSERT_NE(box, nullptr);
  // The box starts masked, so the token may appear nowhere among the shown texts until the user
  // reveals it.
  EXPECT_FALSE(box->revealed());
  EXPECT_FALSE(shown_texts().contains("0123456789abcdefghijklm")) << "the token stays masked";

  click("enter-app");
  settle();
  EXPECT_FALSE(store().state().onboarding_hold.has_value());
  EXPECT_EQ(store().state().page, PageKind::Projects);
}

TEST_F(DeviceStepTest, ALongNameIsCutToSixtyFourCharacters) {
  sign_in(signed_in("not_bound"), account(3, 1));
  open();
  core_.ok("POST /v1/device/register",
           R"({"device_id":"d","rebound":true,"address_changed":false})");
  // Trimming has to come before the cut. The input has 2 spaces, 70 characters and 1 space; cut
  // first, 64 places would hold the 2 spaces and leave 62 characters, while the test expects 64.
  type("device-name", QString("  ") + QString(70, QChar(0x7535)) + " ");
  press_enter("device-name");
  settle();
  ASSERT_EQ(core_.sent_to("POST /v1/device/register").size(), 1u);
  const auto body = api::Json::parse(bodies("POST /v1/device/register").front());
  EXPECT_EQ(QString::fromStdString(body["name"].get<std::string>()), QString(64, QChar(0x7535)));
  // With address_changed false and rebound true, the done step points to the home page for the
  // address and says that the old device was reused.
  EXPECT_TRUE(shown_texts().contains("MCP 地址可以在主页查看和复制。"));
  EXPECT_TRUE(shown_texts().contains("这台电脑以前登记过，已沿用原有设备，没有占用新的设备数量。"));
}

TEST_F(DeviceStepTest, AFullAccountDeletesAComputerThenRegistersByItself) {
  core_.ok("GET /v1/device", R"({"address_scope":"device"})");
  core_.ok("GET /v1/devices", kTwoComputers);
  core_.ok("DELETE /v1/devices/dev_b", "{}");
  // The replies are used in order: the first registration is refused as over the limit, the one
  // after the delete succeeds.
  core_.on("POST /v1/device/register",
           {test_support::CoreReply(
                std::unexpected(api::ApiError{"device_limit_reached", "设备数量已达上限。", 409})),
            test_support::ok_reply(R"({"device_id":"d","rebound":false,"address_changed":true})")});
  sign_in(signed_in("quota_full", "slots"), account(2, 2, 3, 0));
  open();
  EXPECT_EQ(text_of("step-title"), "设备数量已满(2 / 2 台)");
  EXPECT_TRUE(button_disabled("dev-register"));
  // The disabled button reflects the account as last read. Enter still asks the core, which may
  // know of a slot freed since.
  press_enter("device-name");
  settle();
  EXPECT_EQ(core_.sent_to("POST /v1/device/register").size(), 1u)
      << "Enter registers although the button is disabled";
  EXPECT_TRUE(shown_texts().contains("设备数量已达上限。")) << "the core's answer decides";
  EXPECT_TRUE(shown_texts().contains("可能是这台电脑的旧记录"));
  QStringList first_row;
  // Row ids follow the order on screen, not the core's. dev_b is the possible duplicate and moves
  // to the top, so dev-0 and dev-del-0 mean dev_b, and dev-del-1 means dev_a.
  for (auto* label : visible("dev-0")->findChildren<QLabel*>()) first_row << label->text();
  EXPECT_TRUE(first_row.contains("我的电脑")) << "the possible duplicate comes first";
  EXPECT_TRUE(shown_texts().contains("未知系统")) << "only lower-case system words are known";

  click("dev-del-0");
  settle();
  const auto asked = answer_prompt(true);
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(asked->title, "删除设备");
  EXPECT_TRUE(asked->danger);
  // Of the seven projects a to g the prompt names the first five and then gives the total, so f
  // and g appear only in the count.
  EXPECT_TRUE(asked->body.endsWith("\n\n将移除的项目:a、b、c、d、e 等 7 个。\n\n确定删除？"))
      << asked->body.toStdString();
  (void)link_->take_calls();
  // Lets the whole chain run: the delete, the reads that follow it and the registration that
  // nobody clicked.
  settle();
  EXPECT_EQ(core_.sent_to("DELETE /v1/devices/dev_b").size(), 1u);
  EXPECT_EQ(toasts().back(), (ShownToast{"已删除「我的电脑」", ToastKind::Success}));
  const auto calls = link_->take_calls();
  EXPECT_NE(std::ranges::find(calls, "status"), calls.end());
  EXPECT_NE(std::ranges::find(calls, "account"), calls.end());
  // One request is the refused Enter from above, the other the automatic try after the delete.
  EXPECT_EQ(core_.sent_to("POST /v1/device/register").size(), 2u)
      << "the freed slot is used at once";
}

TEST_F(DeviceStepTest, AComputerAlreadyGoneIsNotAnError) {
  core_.ok("GET /v1/device", "{}");
  core_.ok("GET /v1/devices", kTwoComputers);
  // A 404 means that the computer is gone, which is what the user wanted. It becomes an info
  // toast, and the core's message is kept off the list.
  core_.on("DELETE /v1/devices/dev_a", {test_support::CoreReply(std::unexpected(api::ApiError{
                                           "not_found", "这台电脑不存在或已删除。", 404}))});
  sign_in(signed_in("quota_full", "slots"), account(2, 2));
  open();
  // Row 1 is dev_a, because the possible duplicate takes row 0.
  click("dev-del-1");
  settle();
  answer_prompt(true);
  settle();
  EXPECT_EQ(toasts().back(), (ShownToast{"该设备已不存在", ToastKind::Info}));
  EXPECT_FALSE(shown_texts().contains("这台电脑不存在或已删除。"));
  // The automatic registration that follows a successful delete must not run here.
  EXPECT_TRUE(core_.sent_to("POST /v1/device/register").empty());
}

TEST_F(DeviceStepTest, TheLastChangeOfTheMonthDimsTheDeleteButtons) {
  core_.ok("GET /v1/device", "{}");
  core_.ok("GET /v1/devices", kTwoComputers);
  // The last two numbers are the changes allowed and those already made, 3 and 2. One is left, and
  // the note warns that another delete would keep this computer from being registered.
  sign_in(signed_in("quota_full", "slots"), account(2, 2, 3, 2));
  open();
  for (const char* id : {"dev-del-0", "dev-del-1"}) {
    auto* button = find<widgets::IconButton>(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_TRUE(button->inert()) << id;
    EXPECT_DOUBLE_EQ(button->opacity(), 0.4) << id;
    // The dimmed button still receives the click; the check after the loop shows that no prompt
    // opened and no delete was sent.
    click(id);
  }
  settle();
  EXPECT_FALSE(store().state().confirm.has_value());
  EXPECT_TRUE(core_.sent_to("DELETE /v1/devices/dev_a").empty());
  EXPECT_TRUE(
      shown_texts().contains("30 天内最多更换 3 台电脑，已更换 2 "
                             "台。再删除的话，这台电脑就登记不回来了。需要时请联系管理员。"));
}

TEST_F(DeviceStepTest, AnAccountWithoutSlotsOffersNeitherFormNorDelete) {
  core_.ok("GET /v1/device", "{}");
  core_.ok("GET /v1/devices", kTwoComputers);
  // With no slots at all, deleting would free nothing, so the buttons are absent and not merely
  // dimmed. The list itself stays readable.
  sign_in(signed_in("quota_full", "slots"), account(0, 0));
  open();
  EXPECT_EQ(text_of("step-title"), "无法登记电脑");
  EXPECT_EQ(visible("dev-register"), nullptr);
  EXPECT_EQ(visible("dev-del-0"), nullptr);
  EXPECT_TRUE(shown("dev-0"));
}

TEST_F(DeviceStepTest, CheckingShowsTheCountdownAndRetryAsksTheCoreAgain) {
  api::Status status = signed_in("checking");
  status.bind.attempt = 0;
  sign_in(status, account(3, 1));
  open();
  EXPECT_EQ(text_of("step-title"), "正在确认这台电脑");
  EXPECT_NE(visible("bind-spin"), nullptr);
  EXPECT_EQ(text_of("bind-line"), "正在确认这台电脑是否已登记…");
  status.bind.state = "retrying";
  // The wait is rounded up to whole minutes: 75 seconds is 1.25 minutes and shows as 2.
  status.bind.next_retry_in_secs = 75;
  status.bind.message = "无法连接网关";
  // The open step has to follow a status change by itself; the flow is not reopened.
  set_status(status);
  EXPECT_EQ(text_of("bind-line"), "网络不可用，2 分钟后自动重试");
  core_.ok("POST /v1/device/bind", R"({"state":"checking","bind":{"state":"checking"}})");
  (void)link_->take_calls();
  click("bind-retry-now");
  EXPECT_EQ(text_of("bind-retry-now"), "请稍候…");
  settle();
  EXPECT_EQ(core_.sent_to("POST /v1/device/bind").size(), 1u);
  // The bind request carries no body at all, which is different from an empty object.
  EXPECT_EQ(core_.sent_to("POST /v1/device/bind").front().body, std::nullopt);
  EXPECT_EQ(link_->take_calls(), std::vector<std::string>{"status"});
}

TEST_F(DeviceStepTest, SwitchingAccountSignsOutToAFreshSignInStep) {
  sign_in(signed_in("not_bound"), account(3, 1));
  open();
  type("device-name", "书房");
  core_.ok("POST /v1/auth/logout", "{}");
  // The core now reports signed out, but only to a read of the status.
  link_->set_status(signed_out());
  (void)link_->take_calls();
  click("switch-account");
  settle();
  EXPECT_EQ(core_.sent_to("POST /v1/auth/logout").size(), 1u);
  const auto calls = link_->take_calls();
  EXPECT_NE(std::ranges::find(calls, "status"), calls.end()) << "the sign-out reads the status";
  EXPECT_EQ(text_of("step-title"), "登录");
  EXPECT_EQ(text_of("auth-email"), "");
}

TEST_F(DeviceStepTest, AFailedRequestShowsTheCoreMessageOnItsScreenAndAllowsAnotherTry) {
  struct Case {
    const char* bind;
    const char* control;
    const char* route;
    const char* title;
    // Which reads of the link follow the failed request: the status after a bind, status and
    // account after a registration, none after a failed sign-out.
    std::vector<std::string> store_reads;
  };
  const Case cases[] = {
      {"failed", "bind-retry", "POST /v1/device/bind", "无法确认这台电脑是否已登记", {"status"}},
      {"not_bound",
       "dev-register",
       "POST /v1/device/register",
       "登记这台电脑",
       {"status", "account"}},
      {"not_bound", "switch-account", "POST /v1/auth/logout", "登记这台电脑", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    sign_in(signed_in(c.bind), account(3, 1));
    // A new flow for each case, so an error left by the previous one cannot satisfy the checks.
    flow_.reset();
    open();
    ASSERT_EQ(text_of("step-title"), QString::fromUtf8(c.title));
    core_.on(c.route, {test_support::CoreReply(
                          std::unexpected(api::ApiError{"unavailable", "服务暂时不可用。", 503}))});
    // The core is shared by the cases, so requests are counted from here.
    const std::size_t before = core_.sent_to(c.route).size();
    (void)link_->take_calls();
    click(QString::fromLatin1(c.control));
    settle();
    EXPECT_EQ(core_.sent_to(c.route).size(), before + 1);
    EXPECT_EQ(text_of("step-title"), QString::fromUtf8(c.title));
    ASSERT_TRUE(shown("device-error"));
    EXPECT_TRUE(shown_texts().contains("服务暂时不可用。"));
    EXPECT_EQ(link_->take_calls(), c.store_reads);
    // A failed request must not leave the mark of a sent registration in the Store.
    EXPECT_FALSE(store().state().registration_sent.has_value());
    // The second click is checked twice: at once, when the error must already be gone, and after
    // settle(), when a second request proves that the control works again.
    click(QString::fromLatin1(c.control));
    EXPECT_FALSE(shown("device-error")) << "a new try empties the error";
    settle();
    EXPECT_EQ(core_.sent_to(c.route).size(), before + 2) << "the step is idle again";
  }
}

TEST_F(DeviceStepTest, TheListsFailuresShowInTheListAndItsRetryLoadsAgain) {
  core_.ok("GET /v1/device", "{}");
  // The first load fails and the retry gets the list. The last reply also answers the third load,
  // the one after the refused delete.
  core_.on("GET /v1/devices", {test_support::CoreReply(std::unexpected(
                                   api::ApiError{"unavailable", "设备列表暂时读不到。", 503})),
                               test_support::ok_reply(kTwoComputers)});
  core_.on("DELETE /v1/devices/dev_a", {test_support::CoreReply(std::unexpected(api::ApiError{
                                           "forbidden", "不能删除这台电脑。", 403}))});
  sign_in(signed_in("quota_full", "slots"), account(2, 2));
  open();
  ASSERT_TRUE(shown_texts().contains("设备列表暂时读不到。"));
  EXPECT_FALSE(shown("dev-0"));
  click("devlist-retry");
  settle();
  EXPECT_EQ(core_.sent_to("GET /v1/devices").size(), 2u);
  EXPECT_FALSE(shown_texts().contains("设备列表暂时读不到。"));
  ASSERT_TRUE(shown("dev-1"));

  // A number is kept because the refusal must add no toast, whatever was shown before.
  const std::size_t toasts_before = store().state().toast_seq;
  click("dev-del-1");
  settle();
  answer_prompt(true);
  // The refusal alone, before the reload that follows it.
  test_support::process_ui_events();
  // One job is waiting, the delete. Running it alone and then handling the events delivers the
  // refusal while the reload stays pending. With settle() the reload would finish too and clear
  // the message before it could be read.
  ASSERT_EQ(rt_.executor().pending(), 1u);
  rt_.executor().run_job(0);
  test_support::process_ui_events();
  EXPECT_EQ(core_.sent_to("DELETE /v1/devices/dev_a").size(), 1u);
  EXPECT_TRUE(shown_texts().contains("不能删除这台电脑。"));
  // Retry belongs to a failed load. Here the rows are still there, and the delete can be clicked
  // again.
  EXPECT_FALSE(shown("devlist-retry")) << "a refused delete offers no retry";
  EXPECT_EQ(store().state().toast_seq, toasts_before) << "no toast for a refusal";
  settle();
  EXPECT_EQ(core_.sent_to("GET /v1/devices").size(), 3u) << "the list shows what the core holds";
  EXPECT_FALSE(shown_texts().contains("不能删除这台电脑。"));
  EXPECT_TRUE(core_.sent_to("POST /v1/device/register").empty());
  EXPECT_TRUE(shown("dev-1")) << "the computer stays listed";
}

TEST_F(DeviceStepTest, AStoreChangeKeepsTheStepAndItsInput) {
  sign_in(signed_in("not_bound"), account(3, 1));
  open();
  // The pointer is compared later: the same widget must still be current, since a rebuilt step
  // would lose the typed name.
  QWidget* step = flow_->current();
  type("device-name", "书房");
  api::Status later = signed_in("not_bound");
  // The bind state stays the same and the tunnel alone changes, a change that does not call for
  // another step.
  later.tunnel = "connecting";
  set_status(later);
  EXPECT_EQ(flow_->current(), step);
  EXPECT_EQ(text_of("device-name"), "书房");
}

}  // namespace
}  // namespace onboarding_test
