/*
 * Checks the parts of the window's frame: sidebar, top bar, banners and download progress. Plain
 * functions such as sidebar_model turn a StoreState into a model, which is either compared
 * directly or rendered to a widget tree that is searched by object name. The render functions also
 * get a real Store, and a click is judged by what that Store holds afterwards, not by the state
 * the model was made from. The two may therefore differ within a test: the model's state is a
 * local value, while the Store starts from a preferences file in a temporary home.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTextDocumentFragment>
#include <fstream>

#include "support/fixture_home.hpp"
#include "support/ui_runtime.hpp"
#include "ui/shell/banners.hpp"
#include "ui/shell/download_progress.hpp"
#include "ui/shell/sidebar.hpp"
#include "ui/shell/top_bar.hpp"
#include "ui/style/pal.hpp"
#include "ui/widgets/controls.hpp"

namespace {

using namespace halvane::ui;
using namespace std::chrono_literals;
using shell::active_count;
using shell::breadcrumb;
using shell::sidebar_model;
using shell::theme_toggle;
using state::PageKind;
using state::SettingsTab;
using state::StoreState;
using style::Icon;
using style::ThemeMode;

// The count is tested on the status alone, so the other fields keep their defaults.
api::ActivityJob job(std::string status) {
  api::ActivityJob j;
  j.status = std::move(status);
  return j;
}

// A signed-in, registered computer with its tunnel online. Tests start here and change single
// fields, so that a different result can be put down to that one change.
StoreState ready_state() {
  StoreState s;
  // The status is an optional; it must be filled before its fields can be set.
  s.status.emplace();
  s.status->tunnel = "online";
  s.status->logged_in = true;
  s.status->device_registered = true;
  return s;
}

// The characters a tooltip shows.
QString tip(const QWidget* widget) {
  // Parsing the tooltip as HTML drops the markup, and no-break spaces become plain ones, so
  // expectations can be written as ordinary text.
  return QTextDocumentFragment::fromHtml(widget->toolTip())
      .toPlainText()
      .replace(QChar::Nbsp, u' ');
}

// Member order matters here: home_ must exist before the constructor builds the preferences path
// from it, and store_, declared last, is destroyed first, while the runtime and the home are still
// there.
class FrameTest : public ::testing::Test {
 protected:
  FrameTest() : store_(state::PrefsFile(home_.path() / "desktop-ui.json")) {}

  template <class T = QWidget>
  static T* find(QWidget* root, const QString& id) {
    // Searches all descendants but not root itself, and gives null both when the name is missing
    // and when the widget is not a T.
    return root->findChild<T*>(id);
  }

  test_support::FixtureHome home_;
  test_support::TestRuntime rt_;
  state::Store store_;
};

TEST(ActiveCount, RunningCallsPlusActiveJobsOfARegisteredComputer) {
  StoreState s = ready_state();
  EXPECT_EQ(active_count(s), 0u);
  s.running_calls = 2;
  // Two calls and an expected total of 4 leave room for two of these five jobs. The variants in
  // capitals and with a trailing space sit next to the plain spellings to catch a looser
  // comparison.
  s.jobs = std::vector{job("queued"), job("Running"), job("done"), job("stop_requested "),
                       job("running")};
  EXPECT_EQ(active_count(s), 4u);
  // Jobs count only once this computer is registered.
  s.status->device_registered = false;
  // The same five jobs are still in the state; what remains is the 2 running calls.
  EXPECT_EQ(active_count(s), 2u);
}

TEST_F(FrameTest, SidebarShowsTheReadyState) {
  StoreState s = ready_state();
  s.running_calls = 2;
  s.jobs = std::vector{job("queued")};
  shell::SidebarModel m = sidebar_model(s);
  m.account_email = "alice@example.com";
  // The rendered tree has no parent, so the test owns it and frees it through the unique_ptr.
  std::unique_ptr<QWidget> sidebar(shell::render_sidebar(m, store_));
  EXPECT_EQ(sidebar->minimumWidth(), 196);
  for (const char* id :
       {"nav-主页", "nav-项目", "nav-活动", "nav-MCP 服务", "nav-全局 Skill", "nav-设置"}) {
    EXPECT_NE(find(sidebar.get(), QString::fromUtf8(id)), nullptr) << id;
  }
  EXPECT_EQ(find<QLabel>(sidebar.get(), "conn-label")->text(), QStringLiteral("已连接"));
  EXPECT_EQ(tip(find(sidebar.get(), "conn-pill")),
            QStringLiteral("已连接\nAI 助手可以通过下面的 MCP 地址使用这台电脑上的项目。"));
  // The badge adds both sources: 2 running calls and 1 queued job make 3.
  EXPECT_EQ(find<QLabel>(find(sidebar.get(), "nav-活动"), "nav-badge")->text(),
            QStringLiteral("3"));
  EXPECT_EQ(find(find(sidebar.get(), "nav-主页"), "nav-badge"), nullptr);
  // The avatar is the first letter of the address in upper case: alice gives A.
  EXPECT_EQ(find<QLabel>(sidebar.get(), "me-initial")->text(), QStringLiteral("A"));
  const auto* version = find(sidebar.get(), "app-version");
  // Stops here on null, because the next line goes through the pointer.
  ASSERT_NE(version, nullptr);
  // Looks for the start of the version alone, so a new last number does not break the test.
  EXPECT_NE(version->findChild<QLabel*>()->text().indexOf(QStringLiteral("v0.0.")), -1);
}

TEST_F(FrameTest, CollapsedSidebarKeepsLabelsInTooltips) {
  StoreState s = ready_state();
  s.prefs.sidebar_collapsed = true;
  s.running_calls = 1;
  shell::SidebarModel m = sidebar_model(s);
  m.account_email = "";
  std::unique_ptr<QWidget> sidebar(shell::render_sidebar(m, store_));
  EXPECT_EQ(sidebar->minimumWidth(), 64);
  // With no room for a badge the count moves into the tooltip, after the page's name; an entry
  // without a count shows the bare name, as the next line checks.
  EXPECT_EQ(tip(find(sidebar.get(), "nav-活动")), QStringLiteral("活动 · 1"));
  EXPECT_EQ(tip(find(sidebar.get(), "nav-项目")), QStringLiteral("项目"));
  // Neither the product name nor the group heading may survive as a label in the 64 px column.
  for (auto* label : sidebar->findChildren<QLabel*>()) {
    EXPECT_NE(label->text(), QStringLiteral("Halvane"));
    EXPECT_NE(label->text(), QStringLiteral("扩展"));
  }
  EXPECT_EQ(find(sidebar.get(), "app-version"), nullptr);
  // An empty address gives an empty avatar.
  EXPECT_EQ(find<QLabel>(sidebar.get(), "me-initial")->text(), QString());
}

TEST_F(FrameTest, NavigationClickSelectsThePage) {
  shell::SidebarModel m = sidebar_model(ready_state());
  std::unique_ptr<QWidget> sidebar(shell::render_sidebar(m, store_));
  // The click goes to the middle of the entry, so the sidebar needs a size and must be shown first
  // for its layout to place the entries.
  sidebar->resize(196, 700);
  sidebar->show();
  QTest::mouseClick(find(sidebar.get(), "nav-MCP 服务"), Qt::LeftButton);
  EXPECT_EQ(store_.state().page, PageKind::Mcp);
}

TEST(Breadcrumb, GroupAndTitleByPage) {
  const struct {
    PageKind page;
    // Matters for the settings page alone. Home is given the About tab here to prove that a tab
    // left over from earlier does not leak into its title.
    SettingsTab tab;
    // Empty for the three pages that stand outside a group.
    std::optional<QString> group;
    QString title;
  } cases[] = {
      {PageKind::Home, SettingsTab::About, std::nullopt, "主页"},
      {PageKind::Activity, SettingsTab::Account, std::nullopt, "活动"},
      {PageKind::Projects, SettingsTab::Account, std::nullopt, "项目"},
      {PageKind::Mcp, SettingsTab::Account, "扩展", "MCP 服务"},
      {PageKind::Skills, SettingsTab::Account, "扩展", "全局 Skill"},
      {PageKind::Settings, SettingsTab::Account, "设置", "账号"},
      {PageKind::Settings, SettingsTab::Device, "设置", "设备"},
      {PageKind::Settings, SettingsTab::General, "设置", "通用"},
      {PageKind::Settings, SettingsTab::About, "设置", "关于与诊断"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(breadcrumb(c.page, c.tab), (shell::Breadcrumb{c.group, c.title}))
        << c.title.toStdString();
  }
}

TEST(ThemeToggle, EveryClickChangesTheLook) {
  const struct {
    const char* theme;
    // Whether the window looks dark at the moment, which under the system theme is independent of
    // the stored name.
    bool dark;
    Icon icon;
    const char* label;
    // From light the toggle goes to system and from dark to light. From system it picks the
    // opposite of the present look: dark true gives Light, dark false gives Dark. Unknown names,
    // such as the capitalised one and the empty one, are handled like system.
    ThemeMode next;
  } cases[] = {
      {"light", false, Icon::sun, "浅色", ThemeMode::System},
      {"dark", true, Icon::moon, "深色", ThemeMode::Light},
      {"system", true, Icon::monitor, "跟随系统", ThemeMode::Light},
      {"system", false, Icon::monitor, "跟随系统", ThemeMode::Dark},
      {"Dark", false, Icon::monitor, "跟随系统", ThemeMode::Dark},
      {"", true, Icon::monitor, "跟随系统", ThemeMode::Light},
  };
  for (const auto& c : cases) {
    const shell::ThemeToggle t = theme_toggle(c.theme, c.dark);
    EXPECT_EQ(t.icon, c.icon) << c.theme;
    EXPECT_EQ(t.label, QString::fromUtf8(c.label)) << c.theme;
    EXPECT_EQ(t.next, c.next) << c.theme;
  }
}

TEST_F(FrameTest, SearchControlIsABoxFrom900PixelsOn) {
  StoreState s = ready_state();
  // The two widths on either side of the limit: 899 must still give the icon button, 900 already
  // the box.
  for (const auto& [width, wide] : {std::pair{899, false}, std::pair{900, true}}) {
    std::unique_ptr<QWidget> bar(
        shell::render_top_bar(shell::top_bar_model(s, width), store_, [] {}));
    QWidget* search = find(bar.get(), "search-trigger");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->minimumWidth() == 280, wide) << width;
    // The cast succeeds for an IconButton alone, so this proves that the narrow form is another
    // kind of widget and not a shrunken box.
    EXPECT_EQ(qobject_cast<widgets::IconButton*>(search) != nullptr, !wide) << width;
    // The box carries the shortcut in its last label. The icon button has no room for it, so there
    // it must be in the tooltip.
    const QString shown = wide ? search->findChildren<QLabel*>().last()->text() : search->toolTip();
    EXPECT_TRUE(shown.contains("Ctrl+K")) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("⌘"))) << shown.toStdString();
  }
}

TEST_F(FrameTest, ThemeToggleClickStoresTheNextTheme) {
  StoreState s = ready_state();
  s.prefs.theme = "dark";
  // A width of 1000 is above the 900 limit, so this is the wide bar. The dark theme is set in the
  // local state, not in the Store.
  std::unique_ptr<QWidget> bar(shell::render_top_bar(shell::top_bar_model(s, 1000), store_, [] {}));
  bar->resize(1000, 48);
  bar->show();
  QWidget* toggle = find(bar.get(), "theme-toggle");
  EXPECT_EQ(tip(toggle), QStringLiteral("主题:深色(点击切换)"));
  QTest::mouseClick(toggle, Qt::LeftButton);
  // The click stores the successor of the theme that was shown: dark leads to light, as in the
  // table of ThemeToggle.
  EXPECT_EQ(store_.state().prefs.theme, "light");
}

TEST_F(FrameTest, BannersFollowTheirConditions) {
  EXPECT_EQ(shell::announcement_tone("warn"), text::Tone::Warn);
  // Tone names are matched with their case; a name that is not recognised falls back to Info.
  EXPECT_EQ(shell::announcement_tone("Warn"), text::Tone::Info);
  shell::BannerModel m;
  m.announcement = "维护通知";
  m.offer_version = "0.0.56";
  // The banners come back as raw pointers without an owner, the announcement before the update
  // offer. The test takes them over just below.
  auto banners = shell::render_banners(m, store_);
  ASSERT_EQ(banners.size(), 2u);
  std::unique_ptr<QWidget> announcement(banners[0]), offer(banners[1]);
  EXPECT_NE(find(announcement.get(), "ann-ok"), nullptr);
  EXPECT_NE(find(offer.get(), "upd-bar-go"), nullptr);
  EXPECT_NE(find(offer.get(), "upd-bar-hide"), nullptr);
  announcement->show();
  QTest::mouseClick(find(announcement.get(), "ann-ok"), Qt::LeftButton);
  // The announcement's own text is stored as the mark of dismissal, and banner_model compares
  // against that text.
  EXPECT_EQ(store_.state().prefs.announcement_dismissed, "维护通知");
}

// Does without the fixture because the preferences file must be written before the Store is
// constructed and reads it.
TEST(JustUpdatedBanner, ItsButtonDismissesIt) {
  test_support::FixtureHome home;
  test_support::TestRuntime rt;
  // The stream is a temporary, closed at the end of this statement, so the text is on disk when
  // the Store opens the file. The old last_version is what makes the Store report an update.
  std::ofstream(home.path() / "desktop-ui.json") << R"({"last_version":"0.0.1"})";
  state::Store store(state::PrefsFile(home.path() / "desktop-ui.json"));
  ASSERT_TRUE(store.state().just_updated);
  auto banners = shell::render_banners(shell::banner_model(store.state()), store);
  ASSERT_EQ(banners.size(), 1u);
  std::unique_ptr<QWidget> banner(banners[0]);
  banner->show();
  auto* ok = banner->findChild<QWidget*>("just-updated-ok");
  ASSERT_NE(ok, nullptr);
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_FALSE(store.state().just_updated);
  // Builds a fresh model, to show that the banner would also be gone at the next rendering.
  EXPECT_FALSE(shell::banner_model(store.state()).just_updated);
}

TEST(BannerModel, EachBannerOnlyWhileItsConditionHolds) {
  StoreState s = ready_state();
  // The starting point: a ready state with nothing to tell gives a default model.
  EXPECT_EQ(shell::banner_model(s), shell::BannerModel{});
  s.public_config.emplace();
  // An announcement without text must not produce an empty banner.
  s.public_config->announcement = api::Announcement{"", "warn"};
  EXPECT_FALSE(shell::banner_model(s).announcement);
  s.public_config->announcement = api::Announcement{"维护通知", "warn"};
  EXPECT_EQ(shell::banner_model(s).announcement, "维护通知");
  EXPECT_EQ(shell::banner_model(s).announcement_tone, text::Tone::Warn);
  s.prefs.announcement_dismissed = "维护通知";
  EXPECT_FALSE(shell::banner_model(s).announcement);
  // The offer is in the dialog or in the banner, not in both: while update_modal_open is set, the
  // model leaves the version out.
  s.update_offer.emplace().version = "0.0.99";
  s.update_modal_open = true;
  EXPECT_FALSE(shell::banner_model(s).offer_version);
  s.update_modal_open = false;
  EXPECT_EQ(shell::banner_model(s).offer_version, "0.0.99");
  // Hiding the bar wins even though the offer itself is still in the state.
  s.update_bar_hidden = true;
  EXPECT_FALSE(shell::banner_model(s).offer_version);
}

// Builds a download at a chosen moment. The time of last progress is derived from the start, so
// the speed follows from the arguments and not from the clock: 2097152 bytes in 2 s give 1.0 MB/s.
state::download::Downloading downloading(std::optional<std::uint64_t> total, std::uint64_t received,
                                         std::chrono::milliseconds elapsed) {
  state::download::Downloading d;
  d.total = total;
  d.received = received;
  d.last_progress = d.started + elapsed;
  return d;
}

TEST(DownloadProgress, SizeAndStatusTexts) {
  // One MB is 1048576 bytes in these texts, and 12163482 / 1048576 rounds to 11.6.
  const std::uint64_t total = 12163482;  // 11.6 MB
  const struct {
    const char* name;
    state::download::Downloading d;
    // Rounded down and held at 100: 1048576 of 12163482 is 8.6 %, shown as 8. Without a total, or
    // with a total of zero, there is no percentage, which also avoids a division by zero.
    std::optional<int> percent;
    const char* size;
    // Time left is the missing bytes divided by the speed, rounded up and at least 1 second.
    // 314572 bytes at 1.0 MB/s are 0.3 s, shown as 1 second; 60 s turn into 1 minute, and 61 s
    // already into 2. After half a second there is no speed yet, and an unknown total gives a
    // speed without a time.
    const char* status;
  } cases[] = {
      {"nothing yet", downloading(total, 0, 0ms), 0, "0% · 0.0 MB / 11.6 MB", "连接中…"},
      {"too early for a speed", downloading(total, 1048576, 500ms), 8, "8% · 1.0 MB / 11.6 MB",
       "连接中…"},
      {"complete", downloading(total, total, 3s), 100, "100% · 11.6 MB / 11.6 MB",
       "下载完成，正在校验…"},
      {"beyond the total", downloading(total, total + 5, 3s), 100, "100% · 11.6 MB / 11.6 MB",
       "下载完成，正在校验…"},
      {"unknown total", downloading(std::nullopt, 2097152, 2s), std::nullopt, "— · 2.0 MB",
       "1.0 MB/s"},
      {"zero total", downloading(0, 10485760, 2s), std::nullopt, "— · 10.0 MB / 0.0 MB",
       "5.0 MB/s · 剩余约 1 秒"},
      {"seconds left", downloading(2097152 + 31457280, 2097152, 2s), 6, "6% · 2.0 MB / 32.0 MB",
       "1.0 MB/s · 剩余约 30 秒"},
      {"under a second left", downloading(2097152 + 314572, 2097152, 2s), 86,
       "86% · 2.0 MB / 2.3 MB", "1.0 MB/s · 剩余约 1 秒"},
      {"exactly a minute", downloading(1048576 * 61, 1048576, 1s), 1, "1% · 1.0 MB / 61.0 MB",
       "1.0 MB/s · 剩余约 1 分钟"},
      {"just over a minute", downloading(1048576 * 62, 1048576, 1s), 1, "1% · 1.0 MB / 62.0 MB",
       "1.0 MB/s · 剩余约 2 分钟"},
  };
  for (const auto& c : cases) {
    const shell::DownloadProgress p = shell::download_progress(c.d);
    EXPECT_EQ(p.percent, c.percent) << c.name;
    EXPECT_EQ(p.size_text, QString::fromUtf8(c.size)) << c.name;
    EXPECT_EQ(p.status_text, QString::fromUtf8(c.status)) << c.name;
  }
}

}  // namespace
