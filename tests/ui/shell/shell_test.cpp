/*
 * Drives the whole main window as a user would, with clicks and keys, on a Store whose page
 * requests go to a scripted core. Tests feed the Store a status by hand, let the window settle,
 * and then look at the widgets, at the Store's state or at the saved preferences file. What the
 * shell shows follows from that status: a start-up text before the first one, the first-run flow
 * while signed out or unregistered, and the frame with a page once ready. Settling between a
 * change and a check matters, because the widgets follow the Store through the event loop.
 */
#include "ui/shell/shell.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_store_links.hpp"
#include "support/fixture_home.hpp"
#include "support/scripted_core.hpp"
#include "support/ui_driver.hpp"
#include "ui/shell/main_window.hpp"
#include "ui/shell/preview_mode.hpp"
#include "ui/widgets/button.hpp"

namespace {

using halvane::ui::shell::MainWindow;
using halvane::ui::shell::may_close_window;
using halvane::ui::shell::Shell;
using halvane::ui::state::PageKind;
using halvane::ui::state::PrefsFile;
using halvane::ui::state::SettingsTab;
using halvane::ui::state::Store;
using halvane::ui::state::StoreState;
using halvane::ui::state::ToastKind;
using style::ThemeMode;
using test_support::FakeUpdateLink;
using test_support::process_ui_events;
namespace download = halvane::ui::state::download;

class ShellTest : public ::testing::Test, protected test_support::UiDriver {
 protected:
  // The window is built on the finished Store and shown at once, since keys and clicks need a
  // visible window. No status has been applied yet, so each test begins at the start-up screen.
  ShellTest() {
    store_ = std::make_unique<Store>(PrefsFile(home_.path() / "desktop-ui.json"));
    watch(*store_);
    window_ = std::make_unique<MainWindow>(*store_);
    window_->resize(1120, 760);
    window_->show();
    settle();
  }
  ~ShellTest() override {
    // The window refers to the Store, so it has to go first.
    window_.reset();
    store_.reset();
  }

  Shell& shell() { return *window_->shell(); }
  // Reads the file from disk each time, which proves that a preference was saved and not just
  // changed in memory.
  std::string prefs_text() const {
    std::ifstream in(home_.path() / "desktop-ui.json");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  test_support::FixtureHome home_;
  // The pages' own requests find no core.
  test_support::ScriptedCore core_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(ShellTest, BeforeAnyStatusTheStartUpScreenShows) {
  auto* text = find<QLabel>("startup-text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), QStringLiteral("正在加载…"));
  EXPECT_TRUE(text->isVisible());
  // At this point the shell holds neither the first-run flow nor a page.
  EXPECT_FALSE(shell().holds_onboarding());
  EXPECT_FALSE(shell().page_kind().has_value());
  // The frame's controls are not on screen.
  auto* collapse = find("collapse");
  EXPECT_TRUE(collapse == nullptr || !collapse->isVisible());
}

TEST_F(ShellTest, CtrlBFlipsTheSidebarPreferenceAndSavesIt) {
  QTest::keyClick(window_.get(), Qt::Key_B, Qt::ControlModifier);
  settle();
  EXPECT_TRUE(store_->state().prefs.sidebar_collapsed);
  EXPECT_NE(prefs_text().find("\"sidebar_collapsed\": true"), std::string::npos);
  // Only Ctrl counts as the command key alone.
  QTest::keyClick(window_.get(), Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
  settle();
  // The value was already true, so a second flip by Ctrl+Alt+B would show up here as false.
  EXPECT_TRUE(store_->state().prefs.sidebar_collapsed);
}

TEST_F(ShellTest, ConfirmationDialogAnswersByButtonAndEscape) {
  // Optionals tell a prompt that was not answered from one answered with no.
  std::optional<bool> first, second;
  store_->confirm("删除项目", "确定删除？", "删除", true).then(&shell(), [&](bool yes) {
    first = yes;
  });
  settle();
  ASSERT_NE(find("confirm-modal"), nullptr);
  auto* yes = find<widgets::Button>("confirm-yes");
  ASSERT_NE(yes, nullptr);
  EXPECT_EQ(yes->el().label(), QStringLiteral("删除"));
  // The danger look comes from the last argument of confirm, true for this prompt.
  EXPECT_EQ(yes->el().kind(), widgets::BtnKind::Danger);
  click("confirm-yes");
  EXPECT_EQ(first, true);
  EXPECT_EQ(find("confirm-modal"), nullptr);

  store_->confirm("退出", "确定？", "好", false).then(&shell(), [&](bool yes) { second = yes; });
  settle();
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  settle();
  // Escape counts as no and still delivers an answer, so whoever waits on the prompt is not left
  // hanging.
  EXPECT_EQ(second, false);
  EXPECT_FALSE(store_->state().confirm.has_value());
}

TEST_F(ShellTest, EscapeClosesADialogViewUnlessItWaitsForARequest) {
  auto* view = new QWidget;
  view->setObjectName("test-dialog");
  store_->open_modal(view);
  // Stands for a request under way in the dialog; until it is cleared, Escape must leave the
  // dialog open.
  store_->set_modal_busy(true);
  settle();
  const auto before = store_->state().escape_count;
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  settle();
  EXPECT_TRUE(store_->state().modal) << "a busy dialog stays";
  store_->set_modal_busy(false);
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(store_->state().modal);
  // Neither key press may reach the counter, including the one that the busy dialog ignored.
  EXPECT_EQ(store_->state().escape_count, before) << "Escape went to the dialog";
}

TEST_F(ShellTest, EscapeWithNothingOpenIsCounted) {
  const auto before = store_->state().escape_count;
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  settle();
  // The counterpart of the dialog test: with no dialog to take the key, the press is counted once.
  EXPECT_EQ(store_->state().escape_count, before + 1);
}

TEST_F(ShellTest, ToastsStackAtTheBottomRightOldestFirst) {
  for (int i = 1; i <= 5; ++i) store_->push_toast(QStringLiteral("第%1条").arg(i), ToastKind::Info);
  settle();
  auto* stack = find("toasts");
  ASSERT_NE(stack, nullptr);
  std::vector<QString> texts;
  for (auto* label : stack->findChildren<QLabel*>()) texts.push_back(label->text());
  // Five toasts were pushed and four remain: the oldest was dropped, and the rest keep the order
  // in which they came.
  EXPECT_EQ(texts, (std::vector<QString>{"第2条", "第3条", "第4条", "第5条"}));
  const QRect at = stack->geometry();
  // QRect::right() is the last pixel inside, x + width - 1, hence the extra 1. In a shell 1120 px
  // wide, a right edge at 1099 gives 1120 - 1099 - 1 = 20; the bottom edge works the same way.
  EXPECT_EQ(shell().width() - at.right() - 1, 20);
  EXPECT_EQ(shell().height() - at.bottom() - 1, 20);
}

// The status that brings up the frame. Tests that sign out or in again raise auth_revision from
// the 1 set here, so that the change counts as newer.
api::Status ready_status() {
  api::Status s;
  s.runtime = "ready";
  s.tunnel = "online";
  s.logged_in = true;
  s.device_registered = true;
  s.auth_revision = 1;
  return s;
}

QString label_text(QWidget* root, const QString& id) {
  auto* label = root->findChild<QLabel*>(id);
  // A missing label gives a marker text instead of a crash, and so stays distinct from a label
  // that is empty.
  return label ? label->text() : QStringLiteral("<none>");
}

TEST_F(ShellTest, AFailedFirstStatusShowsTheLongerStartUpText) {
  // The first status may also be an error; the start-up screen then stays, with a longer text.
  store_->apply_status(std::unexpected(api::ApiError{}));
  settle();
  EXPECT_TRUE(label_text(&shell(), "startup-text").startsWith(QStringLiteral("正在启动 Halvane…")));
}

TEST_F(ShellTest, ReadyStateShowsTheFrameAndSwitchesPages) {
  store_->apply_status(ready_status());
  settle();
  ASSERT_EQ(shell().page_kind(), PageKind::Home);
  EXPECT_FALSE(shell().holds_onboarding());
  for (const char* id :
       {"collapse", "search-trigger", "theme-toggle", "main", "conn-pill", "app-version",
        "nav-主页", "nav-项目", "nav-活动", "nav-MCP 服务", "nav-全局 Skill", "nav-设置"}) {
    auto* widget = find(QString::fromUtf8(id));
    ASSERT_NE(widget, nullptr) << id;
    EXPECT_TRUE(widget->isVisible()) << id;
  }
  EXPECT_EQ(label_text(&shell(), "conn-label"), QStringLiteral("已连接"));
  // 1120 px of window: the wide search box; at the 720 px minimum the icon button.
  EXPECT_EQ(find("search-trigger")->width(), 280);
  window_->resize(720, 520);
  settle();
  // Looked up again after the resize, because the narrow bar holds a different widget under the
  // same name.
  EXPECT_EQ(find("search-trigger")->width(), 32);
  EXPECT_EQ(label_text(&shell(), "breadcrumb-title"), QStringLiteral("主页"));

  click("nav-项目");
  EXPECT_EQ(shell().page_kind(), PageKind::Projects);
  EXPECT_EQ(label_text(&shell(), "breadcrumb-title"), QStringLiteral("项目"));

  QTest::keyClick(window_.get(), Qt::Key_B, Qt::ControlModifier);
  settle();
  EXPECT_EQ(find("sidebar")->width(), 64);
  // The shortcut must also reach the file when a page is showing, not just on the start-up screen.
  EXPECT_NE(prefs_text().find("\"sidebar_collapsed\": true"), std::string::npos);
}

// A frame part rebuilt for the theme used to come in a turn late, and the page's scroll bar was
// clamped to the taller viewport meanwhile.
TEST_F(ShellTest, SwitchingTheThemeKeepsThePagesScrollPosition) {
  std::string projects;
  // Eight projects make the projects page taller than the small window, so that it can scroll. A
  // comma goes before each entry but the first, to keep the JSON valid.
  for (int i = 0; i < 8; ++i) {
    projects += std::string(i ? "," : "") + R"({"id":"p)" + std::to_string(i) +
                R"(","name":"app","path":"/work/app","connected":true,"enabled":true})";
  }
  core_.ok("GET /v1/projects", R"({"count":8,"truncated":false,"projects":[)" + projects + "]}");
  store_->apply_status(ready_status());
  window_->resize(720, 520);
  settle();
  // Fetched once and used for all pages, so the test relies on the scroll area surviving both page
  // and theme changes.
  QScrollBar* bar = find<QScrollArea>("main")->verticalScrollBar();
  const std::vector<std::pair<const char*, std::function<void()>>> pages = {
      {"home", [&] { store_->select_page(PageKind::Home); }},
      {"activity", [&] { store_->select_page(PageKind::Activity); }},
      {"projects", [&] { store_->select_page(PageKind::Projects); }},
      {"mcp", [&] { store_->select_page(PageKind::Mcp); }},
      {"skills", [&] { store_->select_page(PageKind::Skills); }},
      {"account", [&] { store_->open_settings(SettingsTab::Account); }},
      {"general", [&] { store_->open_settings(SettingsTab::General); }}};
  for (const auto& [page, open] : pages) {
    open();
    settle();
    // More than 20 px of range makes sure that a position 10 px short of the end is a real one,
    // above zero.
    ASSERT_GT(bar->maximum(), 20) << page << " must scroll for this test";
    // Close to the end a clamp cannot go unnoticed. With a maximum of 300 the bar stands at 290;
    // if the viewport grew by 48 px for one turn, the maximum would drop to 252, and the bar would
    // stay at 252 afterwards.
    bar->setValue(bar->maximum() - 10);
    const int at = bar->value();
    for (ThemeMode theme : {ThemeMode::Dark, ThemeMode::Light}) {
      store_->set_theme(theme);
      settle();
      EXPECT_EQ(bar->value(), at) << page << ", theme " << int(theme);
    }
  }
}

TEST_F(ShellTest, ChangesThatKeepThePageKeepItsView) {
  store_->apply_status(ready_status());
  store_->select_page(PageKind::Projects);
  settle();
  // Keeps the address of the view: equal pointers later mean that the page was not rebuilt.
  const QWidget* view = shell().page_view();
  ASSERT_NE(view, nullptr);
  // Three changes that leave the page alone: selecting it again, a toast, and a status that
  // differs in the tunnel.
  store_->select_page(PageKind::Projects);
  store_->push_toast(QStringLiteral("好"), ToastKind::Info);
  api::Status later = ready_status();
  later.tunnel = "paused";
  store_->apply_status(later);
  settle();
  EXPECT_EQ(shell().page_view(), view) << "the same page is not rebuilt";
  store_->select_page(PageKind::Home);
  settle();
  EXPECT_EQ(shell().page_kind(), PageKind::Home);
}

TEST_F(ShellTest, SigningOutShowsTheFirstRunFlowAndSigningInTheStoredPage) {
  store_->apply_status(ready_status());
  store_->select_page(PageKind::Mcp);
  settle();
  ASSERT_EQ(shell().page_kind(), PageKind::Mcp);
  api::Status signed_out = ready_status();
  // Signed out, though still registered: missing sign-in alone is enough to bring the first-run
  // flow back.
  signed_out.logged_in = false;
  signed_out.auth_revision = 2;
  store_->apply_status(signed_out);
  settle();
  EXPECT_FALSE(shell().page_kind().has_value());
  EXPECT_TRUE(shell().holds_onboarding());
  auto* collapse = find("collapse");
  EXPECT_FALSE(collapse && collapse->isVisible());
  api::Status back = ready_status();
  back.auth_revision = 3;
  store_->apply_status(back);
  settle();
  EXPECT_FALSE(shell().holds_onboarding());
  // Compared with the page in the Store and not with a fixed one, so the test asks that the shell
  // and the Store agree.
  EXPECT_EQ(shell().page_kind(), store_->state().page);
}

// Registers this computer from the flow's device step; the status that reports the registration
// arrives before or after the reply. Every change of the Store on the way is watched.
class RegistrationOrder : public ShellTest, public ::testing::WithParamInterface<bool> {
 protected:
  // True when the status overtakes the reply to the registration.
  bool status_first() const { return GetParam(); }
};

TEST_P(RegistrationOrder, TheFlowStaysUpToTheDoneStepWithTheAddress) {
  api::Status unregistered = ready_status();
  // Signed in but not registered, which opens the flow at its device step.
  unregistered.device_registered = false;
  unregistered.bind.state = "not_bound";
  store_->apply_status(unregistered);
  settle();
  ASSERT_TRUE(shell().holds_onboarding());
  core_.ok(
      "POST /v1/device/register",
      R"({"device_id":"d","mcp_url":"https://mcp.halvane.app/d/hlv_cap_0123456789abcdefghijklm/mcp","rebound":false,"address_changed":false})");
  // One entry for each change of the Store, true if a page was showing or the flow was gone at
  // that moment. A flicker between two steps would thus be caught even if the end state were
  // right.
  std::vector<bool> pages_shown;
  const auto watcher = QObject::connect(store_.get(), &Store::changed, [&] {
    pages_shown.push_back(shell().page_kind().has_value() || !shell().holds_onboarding());
  });
  click("dev-register");
  // The registered status would normally bring up the frame. Here the flow must withstand it,
  // because its own reply and the done step are still to come.
  if (status_first()) {
    store_->apply_status(ready_status());
    process_ui_events();
    EXPECT_TRUE(shell().holds_onboarding());
  }
  settle();
  // For the other order this is the first status that reports the registration; it must not end
  // the flow either.
  store_->apply_status(ready_status());
  settle();
  // Disconnected before the button below ends the flow, a change that would rightly show a page.
  // It also keeps the handler from using the local vector after the test.
  QObject::disconnect(watcher);
  EXPECT_EQ(std::ranges::count(pages_shown, true), 0) << "no page between the flow's steps";
  ASSERT_TRUE(shell().holds_onboarding());
  EXPECT_EQ(label_text(&shell(), "step-title"), QStringLiteral("完成，可以开始用了"));
  EXPECT_NE(find("url-copy"), nullptr) << "the done step shows the reply's address";
  click("enter-app");
  settle();
  EXPECT_FALSE(shell().holds_onboarding());
  // Finishing the flow leads to the projects page, not to the home page.
  EXPECT_EQ(shell().page_kind(), PageKind::Projects);
}

// Bool() runs the test twice, with false for the reply first and true for the status first.
INSTANTIATE_TEST_SUITE_P(StatusOrReplyFirst, RegistrationOrder, ::testing::Bool());

TEST_F(ShellTest, PreviewModeKeepsTheFirstRunFlow) {
  halvane::ui::shell::set_preview_mode(true);
  store_->apply_status(ready_status());
  settle();
  // The mode is global to the process, so it is put back before the checks and later tests start
  // without it.
  halvane::ui::shell::set_preview_mode(false);
  EXPECT_TRUE(shell().holds_onboarding());
  EXPECT_FALSE(shell().page_kind().has_value());
}

TEST_F(ShellTest, UpdateDialogPostponesToTheBannerAndEscapeDoesTheSame) {
  store_->apply_status(ready_status());
  store_->take_update_offer(FakeUpdateLink::offer("0.0.99", "更快的连接。"));
  settle();
  ASSERT_NE(find("update-modal"), nullptr);
  // While the dialog is open the banner must be absent; the offer shows in one place at a time.
  EXPECT_EQ(find("upd-bar-go"), nullptr);
  bool has_title = false;
  for (auto* label : find("update-modal")->findChildren<QLabel*>()) {
    has_title |= label->text() == QStringLiteral("发现新版本 0.0.99");
  }
  EXPECT_TRUE(has_title);
  // Postponing turns the dialog into the banner, and the banner's button below turns it back into
  // the dialog.
  click("upd-later");
  EXPECT_EQ(find("update-modal"), nullptr);
  ASSERT_NE(find("upd-bar-go"), nullptr);
  click("upd-bar-go");
  ASSERT_NE(find("update-modal"), nullptr);
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(find("update-modal"), nullptr);
  // Hiding the banner is the last step: then neither the dialog nor the banner shows the offer.
  click("upd-bar-hide");
  EXPECT_EQ(find("upd-bar-go"), nullptr);
}

TEST_F(ShellTest, EscapeAnswersThePromptBeforeItPostponesTheUpdate) {
  // Opens the update dialog first and the prompt on top of it, so that both could claim the Escape
  // key.
  store_->take_update_offer(FakeUpdateLink::offer("0.0.99"));
  std::optional<bool> answer;
  store_->confirm("t", "b", "好", false).then(&shell(), [&](bool yes) { answer = yes; });
  settle();
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(answer, false);
  // The first Escape was used up by the prompt; it takes a second one to postpone the update.
  EXPECT_TRUE(store_->state().update_modal_open);
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(store_->state().update_modal_open);
}

TEST(MayCloseWindow, RefusedWhileDownloadingOrInstalling) {
  StoreState s;
  EXPECT_TRUE(may_close_window(s));
  // A failed download has nothing running that closing could interrupt, so it is treated like
  // having no download.
  s.download = download::Failed{QStringLiteral("x")};
  EXPECT_TRUE(may_close_window(s));
  s.download = download::Downloading{};
  EXPECT_FALSE(may_close_window(s));
  s.download = download::Installing{};
  EXPECT_FALSE(may_close_window(s));
}

}  // namespace
