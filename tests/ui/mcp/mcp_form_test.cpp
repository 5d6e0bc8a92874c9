// The service form: how it opens, the checks before anything is sent, the bodies it sends for a
// local command and a remote address, the probe, and what a failed save leaves.
#include <QLineEdit>
#include <QPlainTextEdit>

#include "mcp_fixture.hpp"
#include "support/path_answers.hpp"
#include "ui/shell/shell.hpp"
#include "ui/widgets/bounded_scroll.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/overlay.hpp"
#include "ui/widgets/segmented_bar.hpp"

namespace {

using namespace mcp_test;
using halvane::ui::pages::mcp::RowKind;

// Drives the service form through its widgets, in a page whose core is scripted, and compares the
// JSON bodies that core received as exact strings, so key order and spaces count. A test scripts
// the service list, opens the page, clicks its way into the form, fills the fields and saves. It
// then reads the form's error line, the toasts, the store's modal state and the requests sent. A
// reply is scripted before the click that needs it, and a state that exists only during a request
// is checked before the request settles.
constexpr const char* kProbe = "POST /v1/mcp/remote/probe";

class McpFormTest : public McpFixture {
 protected:
  // The list and the catch-all reply must be scripted before open_page(), which is when the page
  // starts asking. The catch-all answers other requests with an empty tool list.
  McpForm* open_add(std::vector<Svc> services = {}) {
    list(services);
    core_.on_any({test_support::ok_reply(tools_body({}))});
    open_page();
    click("mcp-add");
    return form();
  }
  // The edited service is the only one listed, so its edit button is number 0.
  McpForm* open_edit(const Svc& service) {
    list({service});
    core_.on_any({test_support::ok_reply(tools_body({}))});
    open_page();
    click("mcp-edit-0");
    return form();
  }
  // Pending events run after the text changes, so what depends on the field, such as whether the
  // save button is enabled, is current when the test looks.
  void set(const QString& id, const QString& text) {
    find<QLineEdit>(id)->setText(text);
    test_support::process_ui_events();
  }
  // Waits for the requests to finish, so it suits tests of the outcome; a test of the saving state
  // clicks the button itself.
  void save() {
    click("mcp-save");
    settle();
  }
  QString error() const { return texts_in("mcp-form-error"); }
  // Gives the newest body sent to the route, or nullopt if nothing was sent there. Comparing
  // nullopt with a string fails the check instead of crashing.
  std::optional<std::string> last_body(const std::string& route) const {
    const auto sent = core_.sent_to(route);
    return sent.empty() ? std::nullopt : sent.back().body;
  }
  // The row's two inputs, by kind and position.
  QLineEdit* row_input(const char* list, int row, int column) const {
    auto inputs = find(list)->findChildren<QLineEdit*>();
    // A row holds its name input and then its value input, so row 2, column 0 is index 4. The row
    // must exist, as at() does not check for the caller.
    return inputs.at(row * 2 + column);
  }
};

TEST_F(McpFormTest, AddFormOpensEmptyOnTheLocalKind) {
  McpForm* f = open_add();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(
      texts_in("mcp-modal").startsWith("添加 MCP 服务|添加一个本机命令或远程地址的 MCP 服务"));
  EXPECT_TRUE(find<widgets::SegmentButton>("mcp-kind-0")->selected());
  EXPECT_TRUE(button("mcp-save")->el().is_disabled());
  EXPECT_EQ(QApplication::focusWidget(), find("mcp-id"));
  set("mcp-id", "   ");
  set("mcp-executable", "/bin/sh");
  EXPECT_TRUE(button("mcp-save")->el().is_disabled()) << "an id of spaces";
  // Return in a field is a second way to save that does not pass through the disabled button. It
  // must send nothing too, and show no error for a form that is merely incomplete.
  QTest::keyClick(find("mcp-name"), Qt::Key_Return);
  settle();
  EXPECT_TRUE(core_.sent_to(kSaveLocal).empty());
  EXPECT_TRUE(error().isEmpty());
}

TEST_F(McpFormTest, EditFormOfALocalServiceShowsItsStoredNames) {
  Svc service{"gh", false, "", "none", {"TOKEN", "HOST"}, {"-y"}};
  McpForm* f = open_edit(service);
  ASSERT_NE(f, nullptr);
  // The kind of a stored service cannot be changed, so the switch is absent, and the id is shown
  // but locked.
  EXPECT_EQ(find("mcp-kind-0"), nullptr);
  EXPECT_FALSE(find("mcp-id")->isEnabled());
  EXPECT_EQ(find<QLineEdit>("mcp-id")->text(), "gh");
  // Rows keep the order in which the service lists its names: TOKEN is row 0 and HOST row 1. Their
  // values are not shown; the placeholder says that an empty value leaves the stored one as it is.
  EXPECT_EQ(row_input("mcp-env-rows", 1, 0)->text(), "HOST");
  EXPECT_EQ(row_input("mcp-env-rows", 0, 1)->placeholderText(), "已保存，留空则不改");
  EXPECT_EQ(QApplication::focusWidget(), find("mcp-name"));
  EXPECT_EQ(button("mcp-save")->el().label(), "保存修改");
}

TEST_F(McpFormTest, LocalSaveSendsTheRecordThenEnvAndClosesWithAToast) {
  open_add();
  set("mcp-id", " local ");
  set("mcp-name", " 本机 ");
  set("mcp-executable", "/bin/sh");
  // One argument per line: the empty middle line stays as an empty argument and " b " keeps its
  // spaces, but the final line break adds no fourth argument.
  find<QPlainTextEdit>("mcp-args")->setPlainText("a\n\n b \n");
  click("mcp-env-add");
  click("mcp-env-add");
  // The name loses its spaces in the body while the value keeps them. Names are sent sorted, so
  // ALPHA comes before ZETA although it was typed second.
  row_input("mcp-env-rows", 0, 0)->setText(" ZETA ");
  row_input("mcp-env-rows", 0, 1)->setText(" v ");
  row_input("mcp-env-rows", 1, 0)->setText("ALPHA");
  core_.ok(kSaveLocal, R"({"ok":true})");
  // Replaces the empty list the page opened with, so a count of one service below can only come
  // from a second read.
  list({{"local"}});
  save();
  // The id is trimmed but the display name is not. An empty working directory becomes null, and
  // ALPHA, a new row without a value, is sent as an empty string, not as null.
  EXPECT_EQ(
      last_body(kSaveLocal),
      R"({"id":"local","name":" 本机 ","executable":"/bin/sh","args":["a",""," b "],"cwd":null,"enabled":true,"env_keys":["ALPHA","ZETA"],"env":{"ALPHA":"","ZETA":" v "}})");
  EXPECT_EQ(toasts().back(),
            (test_support::UiDriver::ShownToast{"已保存 local，修改已生效", ToastKind::Success}));
  EXPECT_EQ(store().state().modal, nullptr);
  EXPECT_EQ(page_->services()->size(), 1u) << "the page read the list again";
}

// The remove button of a row ends the row it sits in.
TEST_F(McpFormTest, ARowsRemoveButtonTakesOnlyItsOwnRow) {
  open_add();
  click("mcp-env-add");
  click("mcp-env-add");
  row_input("mcp-env-rows", 0, 0)->setText("FIRST");
  row_input("mcp-env-rows", 1, 0)->setText("SECOND");
  const auto removes = find("mcp-env-rows")->findChildren<widgets::IconButton*>();
  ASSERT_EQ(removes.size(), 2);
  click(removes.front());
  // Searched again after the click: two inputs are one row, and its name shows which row survived.
  const auto left = find("mcp-env-rows")->findChildren<QLineEdit*>();
  ASSERT_EQ(left.size(), 2);
  EXPECT_EQ(left.front()->text(), "SECOND");
}

TEST_F(McpFormTest, EditingKeepsUntouchedArgumentsAndStoredValues) {
  // The first argument contains a line break, so splitting the field's text into lines would turn
  // two arguments into three. The service is also disabled, which the save must carry over.
  Svc service{"gh", false, "", "none", {"TOKEN"}, {"line\nbreak", " x "}};
  open_edit(service);
  core_.ok(kSaveLocal, R"({"ok":true})");
  find<QLineEdit>("mcp-executable")->setText("/bin/sh");
  save();
  // Null for TOKEN means its value was left alone, unlike the empty string a new row sends. The
  // arguments arrive exactly as stored.
  EXPECT_EQ(
      last_body(kSaveLocal),
      R"({"id":"gh","name":"","executable":"/bin/sh","args":["line\nbreak"," x "],"cwd":null,"enabled":false,"env_keys":["TOKEN"],"env":{"TOKEN":null}})");
  EXPECT_EQ(toasts().back().first, "已保存 gh，仍保持停用");
}

TEST_F(McpFormTest, ChecksBeforeSendingInTheirOrder) {
  std::vector<Svc> full;
  for (int i = 0; i < 31; ++i) full.push_back({"s" + std::to_string(i), false});
  // An unset enabled flag counts as enabled, so with the 31 services switched on in the next loop
  // the list holds 32, the limit.
  full.push_back({"taken", std::nullopt});
  for (int i = 0; i < 31; ++i) full[std::size_t(i)].enabled = true;
  const struct {
    const char* id;
    const char* url;
    const char* shown;
  } cases[] = {
      {"UPPER", "https://x.example/mcp",
       "ID 只能使用小写字母、数字、点、下划线和连字符，最长 64 个字符"},
      {"taken", "ftp://x", "服务 taken 已存在，请使用「编辑」按钮"},
      {"new", "ftp://x", "已达到同时启用服务的上限，请先停用一个"},
  };
  open_add(full);
  click("mcp-kind-1");
  // The cases overlap to prove the order: "taken" also has a bad address and meets a full list,
  // yet the duplicate is reported; "new" has a bad address too, yet the limit is reported.
  for (const auto& c : cases) {
    set("mcp-id", c.id);
    set("mcp-url", c.url);
    save();
    EXPECT_EQ(error(), c.shown) << c.id;
  }
  EXPECT_TRUE(core_.sent_to(kSaveRemote).empty());
}

TEST_F(McpFormTest, BelowTheLimitABadAddressIsNamed) {
  open_add({{"a"}});
  click("mcp-kind-1");
  set("mcp-id", std::string(64, 'a').c_str());
  // The second address differs from a valid one only in its capitals, so the scheme is matched by
  // case. The id of 64 characters is the longest allowed and lets the check reach the address.
  for (const char* url : {"ftp://x.example", "HTTPS://x.example/mcp"}) {
    set("mcp-url", url);
    save();
    EXPECT_EQ(error(), "地址要以 https:// 或 http:// 开头") << url;
  }
  set("mcp-id", std::string(65, 'a').c_str());
  // The address is still a bad one, but one character more in the id brings the id's error
  // forward.
  save();
  EXPECT_EQ(error(), "ID 只能使用小写字母、数字、点、下划线和连字符，最长 64 个字符");
}

TEST_F(McpFormTest, RowNamesAreCheckedAndRepeatsFound) {
  open_add();
  set("mcp-id", "x");
  set("mcp-executable", "/bin/sh");
  click("mcp-env-add");
  click("mcp-env-add");
  // Names are trimmed and then compared without regard to case, so "Path" and " PATH " collide.
  // LUMAPORT_HOME is refused with the general message although its characters are allowed.
  const struct {
    const char* first;
    const char* second;
    const char* shown;
  } cases[] = {
      {"Path", " PATH ", "环境变量 PATH 重复了"},
      {"1X", "B", "环境变量名「1X」不合法：只能用字母、数字和下划线，不能以数字开头"},
      {"A", "LUMAPORT_HOME",
       "环境变量名「LUMAPORT_HOME」不合法：只能用字母、数字和下划线，不能以数字开头"},
  };
  for (const auto& c : cases) {
    row_input("mcp-env-rows", 0, 0)->setText(c.first);
    row_input("mcp-env-rows", 1, 0)->setText(c.second);
    save();
    EXPECT_EQ(error(), c.shown) << c.first;
  }
  // A local command that cannot be found is named before the id is looked at.
  set("mcp-id", "BAD ID");
  set("mcp-executable", "/no/such/tool");
  save();
  EXPECT_EQ(error(), "找不到文件 /no/such/tool");
  EXPECT_TRUE(core_.sent_to(kSaveLocal).empty());
}

TEST_F(McpFormTest, RemoteSaveSendsHeadersKeptOrTypedAndStartsANewOAuthLogin) {
  Svc stored{"web", std::nullopt, "https://mcp.example/mcp", "none"};
  api::Json listed = api::Json::array({stored.json()});
  // The core lists header names without their values, so these two rows open with nothing but a
  // name.
  listed[0]["remote"]["headers"] = {"X-Key", "Y-Kept"};
  core_.ok("GET /v1/mcp/providers", listed.dump());
  core_.on_any({test_support::ok_reply(tools_body({}))});
  open_page();
  click("mcp-edit-0");
  form();
  // The new row follows the two stored ones, so it is row 2. The three rows cover a replaced
  // value, an untouched one and a new name without a value.
  click("mcp-hdr-add");
  row_input("mcp-hdr-rows", 0, 1)->setText("typed");
  row_input("mcp-hdr-rows", 2, 0)->setText("Authorization");
  core_.ok(kSaveRemote, R"({"ok":true})");
  save();
  // The typed value is sent, the untouched header is null and the new one is an empty string, in
  // sorted order.
  EXPECT_EQ(
      last_body(kSaveRemote),
      R"({"id":"web","name":"","url":"https://mcp.example/mcp","enabled":true,"headers":{"Authorization":"","X-Key":"typed","Y-Kept":null},"auth":"none","oauth_client_id":null,"oauth_client_secret":null})");
  EXPECT_TRUE(core_.sent_to("POST /v1/mcp/remote/web/login").empty()) << "an edit does not log in";

  click("mcp-add");
  form();
  click("mcp-kind-1");
  set("mcp-id", "fresh");
  set("mcp-url", " https://fresh.example/mcp ");
  click("mcp-auth-1");
  set("mcp-client-id", " cid ");
  set("mcp-client-secret", " s ");
  core_.ok("POST /v1/mcp/remote/fresh/login", R"({"auth_url":"https://auth.example/a"})");
  save();
  // The address and client id are trimmed, but the secret keeps its spaces, since they may belong
  // to it.
  EXPECT_EQ(
      last_body(kSaveRemote),
      R"({"id":"fresh","name":"","url":"https://fresh.example/mcp","enabled":true,"headers":{},"auth":"oauth","oauth_client_id":"cid","oauth_client_secret":" s "})");
  const auto requests = core_.requests();
  const auto reload = std::find(requests.rbegin(), requests.rend(), "GET /v1/mcp/providers");
  // Both searches run from the end, so a greater distance means an earlier request: the last
  // reload must lie farther back than the login.
  const auto login =
      std::find(requests.rbegin(), requests.rend(), "POST /v1/mcp/remote/fresh/login");
  ASSERT_NE(login, requests.rend());
  EXPECT_GT(reload - requests.rbegin(), login - requests.rbegin()) << "the reload comes first";
  EXPECT_EQ(page_->pending_login()->id, "fresh");
}

TEST_F(McpFormTest, OAuthHidesAnEmptyHeaderSectionOnly) {
  open_add();
  click("mcp-kind-1");
  click("mcp-auth-1");
  settle();
  // isVisibleTo() asks whether the widget would show if the window did, so hidden parents count
  // and the window's own state does not.
  EXPECT_FALSE(find("mcp-hdr-add")->isVisibleTo(&window_));
  EXPECT_TRUE(find("mcp-client-id")->isVisibleTo(&window_));
  click("mcp-auth-0");
  click("mcp-hdr-add");
  click("mcp-auth-1");
  settle();
  // A header row exists now, so the section stays in view under OAuth; once the row is removed, it
  // hides again.
  EXPECT_TRUE(find("mcp-hdr-add")->isVisibleTo(&window_));
  click("mcp-hdr-del-0");
  settle();
  EXPECT_FALSE(find("mcp-hdr-add")->isVisibleTo(&window_));
}

// In the smallest window the dialog scrolls instead of squeezing its rows; and a dialog whose
// content changes keeps its top edge.
TEST_F(McpFormTest, RowsStayWholeInTheSmallestWindowAndTheDialogKeepsItsPlace) {
  window_.resize(720, 520);
  open_add();
  QWidget* dialog = find<widgets::Overlay>("mcp-modal")->content();
  // A squeezed layout would give the list or its inputs less height than their size hints ask for.
  const auto whole = [&](const char* list) {
    auto* area = find<widgets::BoundedScroll>(list);
    EXPECT_EQ(area->height(), area->sizeHint().height()) << list << " is squeezed";
    for (QLineEdit* input : area->findChildren<QLineEdit*>()) {
      EXPECT_GE(input->height(), input->sizeHint().height()) << list;
    }
  };
  for (int i = 0; i < 3; ++i) click("mcp-env-add");
  settle();
  EXPECT_EQ(find("mcp-env-rows")->findChildren<QLineEdit*>().size(), 6u);
  whole("mcp-env-rows");
  // bottom() is the last row inside the rectangle, so in a window 520 high it may be at most 519.
  EXPECT_LE(dialog->geometry().bottom(), window_.height() - 1) << "the dialog fits the window";
  click("mcp-kind-1");
  for (int i = 0; i < 2; ++i) click("mcp-hdr-add");
  settle();
  EXPECT_EQ(find("mcp-hdr-rows")->findChildren<QLineEdit*>().size(), 4u);
  whole("mcp-hdr-rows");

  window_.resize(1000, 900);
  // The page and the form are given the new size by hand, so that the dialog is placed for the
  // larger window before its top is measured.
  page_->resize(window_.size());
  form()->setGeometry(window_.rect());
  click("mcp-kind-0");
  settle();
  const int top = dialog->y();
  // Each click changes the height of the content; a dialog centred anew each time would move its
  // top edge.
  for (const char* id : {"mcp-kind-1", "mcp-hdr-add", "mcp-kind-0"}) {
    click(id);
    settle();
    EXPECT_EQ(dialog->y(), top) << "after " << id;
  }
}

TEST_F(McpFormTest, ProbeRepliesSetToneTextAndLoginChoice) {
  open_add();
  click("mcp-kind-1");
  set("mcp-url", "https://x.example/mcp");
  click("mcp-hdr-add");
  click("mcp-hdr-add");
  row_input("mcp-hdr-rows", 0, 0)->setText("X-Key");
  row_input("mcp-hdr-rows", 0, 1)->setText("v");
  row_input("mcp-hdr-rows", 1, 0)->setText("X-Empty");
  McpForm* f = form();
  // The login choice is set before each probe to show what the reply does to it: "open" turns
  // OAuth off, "oauth" turns it on, and "auth_required" leaves it on.
  const struct {
    const char* reply;
    bool oauth_before;
    text::Tone tone;
    const char* shown;
    bool oauth_after;
  } cases[] = {
      {R"({"ok":true,"kind":"open","message":"可以连接","server_name":"demo","warning":"明文传输"})",
       true, text::Tone::Ok, "可以连接（服务名：demo）\n明文传输", false},
      {R"({"ok":true,"kind":"open","message":"可以连接","server_name":""})", false, text::Tone::Ok,
       "可以连接", false},
      {R"({"ok":false,"kind":"auth_required","message":"需要请求头"})", true, text::Tone::Warn,
       "需要请求头", true},
      {R"({"ok":false,"kind":"oauth","message":"需要 OAuth"})", false, text::Tone::Err,
       "需要 OAuth", true},
  };
  for (const auto& c : cases) {
    core_.ok(kProbe, c.reply);
    f->set_auth(c.oauth_before);
    click("mcp-probe");
    // Checked before settle(), while the reply is still outstanding.
    EXPECT_EQ(button("mcp-probe")->el().label(), "检测中…");
    settle();
    EXPECT_EQ(f->probe_tone(), c.tone) << c.reply;
    EXPECT_EQ(f->probe_text(), c.shown) << c.reply;
    EXPECT_EQ(texts_in("mcp-probe-result"), QString::fromStdString(c.shown).replace("\n", "\n"));
    EXPECT_EQ(f->oauth(), c.oauth_after) << c.reply;
  }
  // A header without a value is left out of a probe, whereas a save sends it as an empty string.
  EXPECT_EQ(last_body(kProbe), R"({"url":"https://x.example/mcp","headers":{"X-Key":"v"}})");
  core_.on(kProbe, {test_support::not_running()});
  click("mcp-probe");
  settle();
  EXPECT_EQ(f->probe_tone(), text::Tone::Err);
}

TEST_F(McpFormTest, AFailedSaveReenablesTheFormAndEscapeWaitsForTheSave) {
  open_add();
  set("mcp-id", "x");
  set("mcp-executable", "/bin/sh");
  core_.on(kSaveLocal, {test_support::not_running()});
  // Clicked directly because save() would wait for the reply and skip the state checked below.
  click("mcp-save");
  EXPECT_TRUE(form()->saving());
  EXPECT_TRUE(store().state().modal_busy);
  EXPECT_FALSE(find("mcp-name")->isEnabled());
  EXPECT_TRUE(button("mcp-cancel")->el().is_disabled());
  halvane::ui::shell::dismiss_on_escape(store());
  EXPECT_NE(store().state().modal, nullptr) << "Escape leaves a saving form open";
  settle();
  EXPECT_FALSE(form()->saving());
  EXPECT_FALSE(store().state().modal_busy);
  EXPECT_TRUE(find("mcp-name")->isEnabled());
  EXPECT_FALSE(error().isEmpty());
  EXPECT_EQ(find<QLineEdit>("mcp-id")->text(), "x");

  // The next save clears the error first, then Escape closes the idle form.
  core_.hold(kSaveLocal);
  click("mcp-save");
  EXPECT_TRUE(error().isEmpty());
  // Once the reply is let through and handled, the form is no longer busy, which is what allows
  // Escape to close it.
  core_.release(kSaveLocal);
  settle();
  halvane::ui::shell::dismiss_on_escape(store());
  test_support::process_ui_events();
  EXPECT_EQ(store().state().modal, nullptr);
}

TEST_F(McpFormTest, PickedPathsFillTheirFields) {
  test_support::PathAnswers answers;
  open_add();
  click("mcp-exe");
  ASSERT_EQ(answers.open(), 1u);
  // The executable is picked as a file and the working directory as a folder; cancelling the
  // second leaves its field empty.
  EXPECT_FALSE(answers.next().directories);
  answers.answer_next({"/opt/tools/server"});
  click("mcp-cwd");
  EXPECT_TRUE(answers.next().directories);
  answers.cancel_next();
  settle();
  EXPECT_EQ(find<QLineEdit>("mcp-executable")->text(), "/opt/tools/server");
  EXPECT_TRUE(find<QLineEdit>("mcp-cwd-input")->text().isEmpty());
}

}  // namespace
