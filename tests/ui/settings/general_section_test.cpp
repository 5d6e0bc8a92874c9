// The general tab against a scripted core: the opening reads, the two assistant permissions
// with their questions, the privacy permissions and their watch, start at login through the
// service manager's stand-in, the background service, the theme and the level cards' columns.
#include <unistd.h>

#include <QLabel>
#include <QPointer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "autostart/launch_agent.hpp"
#include "autostart/login_item_launchctl.hpp"
#include "general_fixture.hpp"
#include "platform/executable_path.hpp"
#include "platform/tool_paths.hpp"
#include "support/data_home.hpp"
#include "support/stand_in_log.hpp"
#include "text/computer_level.hpp"
#include "ui/pages/memory/memory_settings.hpp"
#include "ui/pages/settings/level_cards.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/segmented_bar.hpp"

namespace settings_test {
namespace {

using namespace std::chrono_literals;
using halvane::ui::pages::settings::advanced_card_model;
using halvane::ui::pages::settings::AdvancedCardModel;
using test_support::process_ui_events;

namespace fs = std::filesystem;

using GeneralTab = GeneralFixture;

// The fills the permission pills are compared with: missing while the level needs it, missing at
// level 0, and granted.
const style::Ink kWarnPill{style::Role::warn_soft};
const style::Ink kNeutralPill{style::Role::raised};
const style::Ink kOkPill{style::Role::ok_soft};

TEST_F(GeneralTab, OpensWithBothPermissionsReadAndEveryCard) {
  open(SettingsTab::General);
  const auto requests = core_.requests();
  ASSERT_GE(requests.size(), 2u);
  // The order of the first two reads is fixed, while further requests may follow them.
  EXPECT_EQ(requests[0], "GET /v1/policy");
  EXPECT_EQ(requests[1], "GET /v1/computer");
  for (const char* id : {"theme-0", "theme-1", "theme-2", "autostart", "allow-commands", "cu-0",
                         "cu-1", "cu-2", "cu-3", "mem-settings", "ensure-runtime", "perm-box"}) {
    EXPECT_TRUE(shown(id)) << id;
  }
  EXPECT_EQ(find<widgets::Button>("ensure-runtime")->el().label(), "重新准备后台服务");
  EXPECT_TRUE(switch_on("allow-commands"));
  EXPECT_TRUE(card_selected(1));
  EXPECT_FALSE(card_selected(0));
  EXPECT_TRUE(shown_text().contains("已就绪"));
  EXPECT_FALSE(shown_text().contains("最近消息"));
  // Lets the pending layout run, since positions read before it would not be final.
  process_ui_events();
  EXPECT_LT(find("run-card")->y(), find("computer-card")->y());
  EXPECT_LT(find("computer-card")->y(), find("mem-settings")->y());
  EXPECT_LT(find("mem-settings")->y(), find("advanced-card")->y()) << "memory sits between";

  // Applied to the open page, so the changed rows come from the Store and not from a new opening.
  api::Status status = test_support::settled_status();
  status.server_state = "backoff";
  status.last_message = "访问服务连接中断，正在重连";
  apply_status(status);
  process_ui_events();
  EXPECT_TRUE(shown_text().contains("正在重启")) << "the rows follow the Store's status";
  EXPECT_TRUE(shown_text().contains("访问服务连接中断，正在重连"));
}

// Tests the card's texts as a plain function, without a page. The flag passed in comes back as the
// model's last field.
TEST(AdvancedCardModel, StatesReadDashBeforeAStatusAndAnEmptyMessageHasNoRow) {
  EXPECT_EQ(advanced_card_model(std::nullopt, false),
            (AdvancedCardModel{"—", "—", "—", std::nullopt, false}));
  api::Status s;
  // A runtime state without a text of its own is shown as it is, while the known "backoff" is
  // translated. An empty state becomes a dash, and an empty message leaves its row out.
  s.runtime = "warming";
  s.server_state = "backoff";
  s.runner_state = "";
  s.last_message = "";
  EXPECT_EQ(advanced_card_model(s, true),
            (AdvancedCardModel{"warming", "正在重启", "—", std::nullopt, true}));
}

TEST_F(GeneralTab, FailedReadsHideTheirRowAndCardWithoutAMessage) {
  // The two reads fail separately: the policy costs only the command row, the level costs its
  // whole card including the permission box. The rest of the tab must remain.
  const api::ApiError broken{"http", "服务暂时不可用", 500};
  core_.on("GET /v1/policy", {std::unexpected(broken)});
  core_.on("GET /v1/computer", {std::unexpected(broken)});
  open(SettingsTab::General);
  EXPECT_EQ(find("allow-commands"), nullptr);
  EXPECT_FALSE(shown("computer-card"));
  EXPECT_FALSE(shown("perm-box"));
  EXPECT_TRUE(shown("mem-settings"));
  EXPECT_TRUE(shown("advanced-card"));
  EXPECT_FALSE(shown_text().contains("服务暂时不可用"));
  EXPECT_TRUE(general()->error().empty());
}

// Walks through a declined question, an accepted one, a request the core does not follow, and a
// refusal. Switch and toast take their value from the core's reply, not from the click.
TEST_F(GeneralTab, ForbiddingCommandsAsksFirstAllowingDoesNotAndTheCoresAnswerIsShown) {
  open(SettingsTab::General);
  click("allow-commands");
  auto asked = answer_prompt(false);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->title, "关闭「允许运行命令」");
  EXPECT_EQ(asked->label, "关闭");
  EXPECT_TRUE(asked->danger);
  settle();
  EXPECT_TRUE(core_.sent_to("PUT /v1/policy").empty());

  // This reply stays in place for the next request too, which asks for true and is still answered
  // with false.
  core_.ok("PUT /v1/policy", R"({"allow_commands":false})");
  click("allow-commands");
  answer_prompt(true);
  settle();
  EXPECT_EQ(bodies("PUT /v1/policy"), std::vector<std::string>{R"({"allow_commands":false})"});
  EXPECT_FALSE(switch_on("allow-commands"));
  EXPECT_EQ(toasts().back(), (ShownToast{"已禁止 AI 助手运行命令", ToastKind::Info}));

  // The core keeps commands forbidden: the switch and the toast say so, whatever was asked.
  click("allow-commands");
  EXPECT_FALSE(store().state().confirm.has_value()) << "allowing asks nothing";
  settle();
  EXPECT_EQ(bodies("PUT /v1/policy").back(), R"({"allow_commands":true})");
  EXPECT_FALSE(switch_on("allow-commands"));
  EXPECT_EQ(toasts().back(), (ShownToast{"已禁止 AI 助手运行命令", ToastKind::Info}));

  core_.on("PUT /v1/policy", {std::unexpected(api::ApiError{"http", "策略暂时无法修改。", 503})});
  click("allow-commands");
  settle();
  EXPECT_EQ(general()->error(), "策略暂时无法修改。");
  EXPECT_TRUE(shown_text().contains("策略暂时无法修改。"));
  // The two are from the answered requests before; the declined question and the failure added
  // none.
  EXPECT_EQ(toasts().size(), 2u) << "a failure has no toast";
}

TEST_F(GeneralTab, RaisingOrLoweringTheLevelAsksWithItsSentenceAndSwitchingOffDoesNot) {
  open(SettingsTab::General);
  click("cu-1");
  EXPECT_FALSE(store().state().confirm.has_value()) << "the selected card does nothing";

  // Every level change needs its reply scripted before the click, because the card selected
  // afterwards follows the answer.
  core_.ok("PUT /v1/computer", R"({"level":3})");
  click("cu-3");
  auto asked = answer_prompt(true);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->title, "允许 AI 助手控制电脑");
  // The sentence is taken from the shared level texts with its explicit length. Only the start is
  // compared, since the question goes on with a further note.
  EXPECT_TRUE(asked->body.startsWith(
      QString::fromUtf8(text::computer_level_texts(3).confirm_text->data(),
                        qsizetype(text::computer_level_texts(3).confirm_text->size()))));
  EXPECT_EQ(asked->label, "开启");
  EXPECT_TRUE(asked->danger);
  // From here to settle() the request is unanswered. The busy state covers the whole section, so
  // the service button and the level cards are held as well.
  EXPECT_TRUE(general()->busy());
  EXPECT_EQ(find<widgets::Button>("ensure-runtime")->el().label(), "准备中…");
  EXPECT_FALSE(live("ensure-runtime"));
  // The cursor tells the user whether a card can be clicked: an arrow while busy, the pointing
  // hand again afterwards.
  EXPECT_EQ(find("cu-2")->cursor().shape(), Qt::ArrowCursor);
  click("cu-2");
  EXPECT_FALSE(store().state().confirm.has_value()) << "a busy click does nothing";
  settle();
  EXPECT_EQ(bodies("PUT /v1/computer"), std::vector<std::string>{R"({"level":3})"});
  EXPECT_TRUE(card_selected(3));
  EXPECT_EQ(find("cu-2")->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(toasts().back(), (ShownToast{"已更新 AI 助手控制电脑的权限", ToastKind::Info}));

  core_.ok("PUT /v1/computer", R"({"level":1})");
  click("cu-1");
  asked = answer_prompt(true);
  ASSERT_TRUE(asked) << "lowering asks too";
  EXPECT_TRUE(asked->body.startsWith("AI 助手将能看到这台电脑桌面上的窗口"));
  settle();

  core_.ok("PUT /v1/computer", R"({"level":0})");
  click("cu-0");
  EXPECT_FALSE(store().state().confirm.has_value());
  settle();
  EXPECT_EQ(bodies("PUT /v1/computer").back(), R"({"level":0})");
  EXPECT_EQ(toasts().back(), (ShownToast{"已关闭 AI 助手控制电脑", ToastKind::Info}));
}

// An empty object is still a success. With no value in the reply the section falls back to the one
// it sent, and must not report an error or keep the old state.
TEST_F(GeneralTab, SuccessRepliesWithoutTheSettingShowTheValueSent) {
  open(SettingsTab::General);
  core_.ok("PUT /v1/policy", "{}");
  click("allow-commands");
  answer_prompt(true);
  settle();
  EXPECT_FALSE(switch_on("allow-commands"));
  EXPECT_EQ(toasts().back(), (ShownToast{"已禁止 AI 助手运行命令", ToastKind::Info}));

  core_.ok("PUT /v1/computer", "{}");
  click("cu-3");
  answer_prompt(true);
  settle();
  EXPECT_TRUE(card_selected(3));
  EXPECT_EQ(general()->level(), 3);
  EXPECT_EQ(toasts().back(), (ShownToast{"已更新 AI 助手控制电脑的权限", ToastKind::Info}));
  EXPECT_TRUE(general()->error().empty()) << general()->error();
}

TEST_F(GeneralTab, AFailedLevelChangeKeepsTheLevelAndAnUnknownLevelMarksNoCard) {
  // Level 5 lies outside the four cards, 0 to 3, so none is marked, but the value itself is kept.
  core_.ok("GET /v1/computer", R"({"level":5})");
  open(SettingsTab::General);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(card_selected(i)) << i;
  core_.on("PUT /v1/computer",
           {std::unexpected(api::ApiError{"invalid_level", "控制级别只能是 0 到 3。", 400})});
  click("cu-1");
  const auto asked = answer_prompt(true);
  ASSERT_TRUE(asked);
  EXPECT_TRUE(asked->body.startsWith("AI 助手将能看到这台电脑桌面上的窗口"));
  settle();
  // The level is changed only on success, so after the refusal it is still 5 and not the 1 that
  // was asked for.
  EXPECT_EQ(general()->level(), 5);
  EXPECT_FALSE(general()->busy());
  EXPECT_TRUE(shown_text().contains("控制级别只能是 0 到 3。"));

  // Only the question is raised and declined; the earlier error must stay until a new request is
  // actually made.
  click("cu-2");
  answer_prompt(false);
  EXPECT_EQ(general()->error(), "控制级别只能是 0 到 3。") << "a declined question clears nothing";
}

// Follows the watch through three looks, two seconds apart on the scripted scheduler: one
// permission granted, both granted, both taken back.
TEST_F(GeneralTab, AMissingPermissionWarnsFromLevelOneAndTheWatchSeesItGranted) {
  test_support::StandInLog calls(home_.path());
  open(SettingsTab::General);
  // The fixture's level is 1, where missing permissions already count as a warning; at level 0 the
  // same state is neutral.
  EXPECT_EQ(look("perm-box").border, style::Ink(style::Role::warn));
  EXPECT_EQ(look("perm-pill-0").fill->top, kWarnPill);
  EXPECT_EQ(look("perm-pill-1").fill->top, kWarnPill);
  ASSERT_TRUE(shown("perm-屏幕录制"));
  EXPECT_EQ(find<widgets::Button>("perm-屏幕录制")->el().label(), "去开启");

  click("perm-屏幕录制");
  // Waits for the record, because the settings pane is opened by a separate command that may
  // finish after the click returns.
  EXPECT_EQ(
      calls.wait_for("open", 1),
      (std::vector<std::vector<std::string>>{
          {"x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"}}));

  grant({"screen_recording"});
  // One millisecond short of the two-second interval, so the new grant must not show yet; the next
  // advance completes it.
  rt_.scheduler().advance(1999ms);
  process_ui_events();
  EXPECT_EQ(look("perm-pill-0").fill->top, kWarnPill) << "not before the watch looks";
  rt_.scheduler().advance(1ms);
  process_ui_events();
  EXPECT_EQ(look("perm-pill-0").fill->top, kOkPill);
  EXPECT_TRUE(shown_text().contains("已允许"));
  EXPECT_FALSE(shown("perm-屏幕录制"));
  // The box warns until both permissions are granted, while each pill follows its own.
  EXPECT_EQ(look("perm-box").border, style::Ink(style::Role::warn)) << "one is still missing";

  grant({"screen_recording", "accessibility"});
  rt_.scheduler().advance(2s);
  process_ui_events();
  EXPECT_EQ(look("perm-box").border, style::Ink(style::Role::border));

  grant({});
  rt_.scheduler().advance(2s);
  process_ui_events();
  EXPECT_EQ(look("perm-pill-1").fill->top, kWarnPill) << "taken back, it is missing again";
}

TEST_F(GeneralTab, AtLevelZeroAMissingPermissionIsNeutral) {
  // Replaces the fixture's reply before opening. With control switched off nothing needs the
  // permissions, so the box is neutral, but the button to grant one is still offered.
  core_.ok("GET /v1/computer", R"({"level":0})");
  open(SettingsTab::General);
  EXPECT_EQ(look("perm-box").border, style::Ink(style::Role::border));
  EXPECT_EQ(look("perm-pill-0").fill->top, kNeutralPill);
  EXPECT_TRUE(shown("perm-辅助功能"));
}

TEST_F(GeneralTab, ASettingsPaneThatCannotOpenSaysSoAboveTheCards) {
  ASSERT_FALSE(test_support::use_test_data_home().empty()) << "the failure is logged";
  open(SettingsTab::General);
  // Points the tool lookup at a folder without tools, so the command cannot start. It is put back
  // right after the click and before the checks, since the setting is not bound to this test.
  platform::set_stand_in_dir(home_.path() / "no-tools");
  click("perm-辅助功能");
  platform::set_stand_in_dir({});
  EXPECT_EQ(general()->error(), "无法打开系统设置，请手动打开「系统设置 › 隐私与安全性」。");
  process_ui_events();
  EXPECT_TRUE(shown_text().contains("无法打开系统设置"));
}

std::string read_file(const fs::path& path) {
  // Opened as binary so the bytes are compared unchanged. A missing file gives an empty string,
  // which does not equal the expected plist.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Throws when the path cannot be determined, which fails the test at once.
fs::path plist_path() { return autostart::launch_agent_plist_path().value(); }

// Switching the login item is done by a background job: the click only starts it, and settle()
// lets it finish. The checks between the two see the switch held and no file yet.
TEST_F(GeneralTab, StartAtLoginWritesTheLaunchAgentOffTheUiThreadAndRemovesIt) {
  open(SettingsTab::General);
  EXPECT_FALSE(switch_on("autostart"));
  click("autostart");
  EXPECT_TRUE(find<widgets::Switch>("autostart")->inert()) << "held while the change runs";
  EXPECT_FALSE(fs::exists(plist_path())) << "nothing is written on the UI thread";
  settle();
  // Compared with the text generated for the running program, so the agent must start this
  // executable.
  EXPECT_EQ(read_file(plist_path()),
            autostart::launch_agent_plist_text(platform::current_exe_path()));
  EXPECT_TRUE(switch_on("autostart"));
  EXPECT_EQ(toasts().back(), (ShownToast{"已开启登录时自动启动", ToastKind::Info}));

  click("autostart");
  settle();
  EXPECT_FALSE(fs::exists(plist_path()));
  EXPECT_FALSE(switch_on("autostart"));
  EXPECT_EQ(toasts().back(), (ShownToast{"已关闭登录时自动启动", ToastKind::Info}));
}

TEST_F(GeneralTab, ALoginItemTheUserDisabledShowsOff) {
  // The plist is written and the item disabled before the page is shown, because the section reads
  // the state as it opens. The file alone would say "on"; the service manager's answer overrules
  // it.
  ASSERT_TRUE(autostart::write_launch_agent(platform::current_exe_path()));
  ASSERT_TRUE(autostart::run_launchctl(
      "disable", autostart::launchctl_user_domain() + "/app.halvane.desktop", false));
  show_page(SettingsTab::General);
  settle();
  EXPECT_FALSE(general()->launch_at_login());
  EXPECT_FALSE(switch_on("autostart"));
}

TEST_F(GeneralTab, FromADiskImageStartAtLoginIsRefusedAndTheSwitchStaysOff) {
  // Built directly rather than through the page, because only the constructor lets a test choose
  // the program's path. This one lies under /Volumes, as it does for an app started from a mounted
  // disk image.
  QPointer<GeneralSection> section =
      new GeneralSection(store(), "/Volumes/Halvane/Halvane.app/Contents/MacOS/halvane", &window_);
  window_.show();
  section->show();
  settle();
  click("autostart");
  settle();
  EXPECT_EQ(section->error(),
            "请先把 Halvane 拖进「应用程序」文件夹,从那里打开后再开启登录时自动启动");
  // Collected from the section itself, since no settings page was opened here.
  QStringList shown_labels;
  for (QLabel* label : section->findChildren<QLabel*>()) {
    if (label->isVisibleTo(section)) shown_labels << label->text();
  }
  EXPECT_TRUE(shown_labels.contains(
      "请先把 Halvane 拖进「应用程序」文件夹,从那里打开后再开启登录时自动启动"));
  EXPECT_FALSE(section->launch_at_login());
  EXPECT_FALSE(switch_on("autostart"));
  // Refused before anything was written, so nothing has to be undone and no toast claims a change.
  EXPECT_FALSE(fs::exists(plist_path()));
  EXPECT_TRUE(toasts().empty());
  // Deleted here and not left to the window, so that it goes while the Store it uses is still
  // there.
  delete section.data();
}

TEST_F(GeneralTab, PreparingTheServiceAgainRefreshesTheStatusOrShowsWhyNot) {
  open(SettingsTab::General);
  core_.ok("POST /v1/runtime/ensure", "{}");
  // Drops the calls from opening, so that the comparison below proves exactly one status refresh.
  link_->take_calls();
  click("ensure-runtime");
  EXPECT_EQ(find<widgets::Button>("ensure-runtime")->el().label(), "准备中…");
  EXPECT_FALSE(live("ensure-runtime"));
  // Preparing the service makes the whole section busy, so the level card must not even ask.
  click("cu-3");
  EXPECT_FALSE(store().state().confirm.has_value()) << "the level waits for the service";
  settle();
  EXPECT_EQ(core_.sent_to("POST /v1/runtime/ensure").size(), 1u);
  EXPECT_EQ(toasts().back(), (ShownToast{"后台服务已重新准备", ToastKind::Success}));
  EXPECT_EQ(link_->take_calls(), std::vector<std::string>{"status"});
  EXPECT_TRUE(live("ensure-runtime"));

  core_.on("POST /v1/runtime/ensure",
           {std::unexpected(api::ApiError{"http", "后台服务暂时无法准备。", 503})});
  click("ensure-runtime");
  settle();
  EXPECT_EQ(general()->error(), "后台服务暂时无法准备。");
  // The one toast is from the success before; the failure shows only as the section's error.
  EXPECT_EQ(toasts().size(), 1u);
}

TEST_F(GeneralTab, ChoosingATheme) {
  open(SettingsTab::General);
  EXPECT_TRUE(find<widgets::SegmentButton>("theme-0")->selected())
      << "no choice follows the system";
  click("theme-2");
  // The choice is written to the preferences at once, whereas the selected segment changes only
  // after the next events are processed.
  EXPECT_EQ(store().state().prefs.theme, "dark");
  process_ui_events();
  EXPECT_TRUE(find<widgets::SegmentButton>("theme-2")->selected());
  click("theme-1");
  EXPECT_EQ(store().state().prefs.theme, "light");
}

// The limit is inclusive: at 1000 pixels the four cards share one row, at 999 they form two rows
// of two, with cards 0 and 1 above 2 and 3.
TEST_F(GeneralTab, LevelCardsSitInOneRowFromAThousandPixelsAndTwoBelow) {
  open(SettingsTab::General);
  auto* cards = general()->level_cards();
  EXPECT_EQ(cards->columns(), 4);
  process_ui_events();
  EXPECT_EQ(find("cu-3")->y(), find("cu-0")->y());
  window_.resize(999, 1400);
  process_ui_events();
  EXPECT_EQ(cards->columns(), 2);
  EXPECT_GT(find("cu-2")->y(), find("cu-0")->y());
  EXPECT_EQ(find("cu-1")->y(), find("cu-0")->y());
  // Widened again to show that the change works in both directions on the same cards.
  window_.resize(1000, 1400);
  process_ui_events();
  EXPECT_EQ(cards->columns(), 4);
}

}  // namespace
}  // namespace settings_test
