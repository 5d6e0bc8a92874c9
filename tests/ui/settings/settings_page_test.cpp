// The settings page's tab strip: only the shown tab's section exists, taking a tab creates it
// afresh with its loads, and replies for a section that is gone change nothing.
#include <QPointer>
#include <algorithm>

#include "settings_fixture.hpp"
#include "ui/pages/page_factory.hpp"
#include "ui/pages/settings/access_control.hpp"
#include "ui/pages/settings/access_log_card.hpp"
#include "ui/parts/url_box.hpp"
#include "ui/widgets/segmented_bar.hpp"

namespace settings_test {
namespace {

// Works on its own copy, so the caller's list keeps the order of sending. Tests compare sorted
// lists because the order in which a tab sends its loads is not part of what they check.
std::vector<std::string> sorted(std::vector<std::string> requests) {
  std::ranges::sort(requests);
  return requests;
}

// Both lists must be written in sorted order, since they are compared with the result of sorted().
// Repeats count: GET /v1/device has to be sent exactly twice.
const std::vector<std::string> kDeviceTabLoads{"GET /v1/device", "GET /v1/device",
                                               "GET /v1/device/access-log?limit=20",
                                               "GET /v1/device/policy", "GET /v1/devices"};
const std::vector<std::string> kGeneralTabLoads{"GET /v1/computer", "GET /v1/policy",
                                                "POST /v1/memory", "POST /v1/memory"};

using SettingsPage = SettingsFixture;

TEST_F(SettingsPage, TheDeviceTabLoadsItsOwnAndTheStripFollowsTheStore) {
  open(SettingsTab::Device);
  EXPECT_EQ(sorted(core_.requests()), kDeviceTabLoads);
  auto* strip = find<widgets::SegmentedBar>("settings-tab");
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(strip->buttons().size(), 4u);
  EXPECT_TRUE(strip->buttons()[1]->selected());
  for (int i = 0; i < 4; ++i) EXPECT_NE(find(QStringLiteral("settings-tab-%1").arg(i)), nullptr);

  // The QPointer turns null when the section is destroyed, which a plain pointer could not show
  // once the tab has changed.
  QPointer<DeviceSection> first = section();
  click("settings-tab-1");
  settle();
  EXPECT_EQ(section(), first.data()) << "the selected segment creates nothing";
  EXPECT_EQ(core_.requests().size(), kDeviceTabLoads.size());

  click("settings-tab-2");
  settle();
  EXPECT_TRUE(first.isNull()) << "the device section goes with its tab";
  EXPECT_EQ(page_->tab(), SettingsTab::General);
  EXPECT_EQ(store().state().settings_tab, SettingsTab::General);
  EXPECT_TRUE(strip->buttons()[2]->selected());
  auto requests = core_.requests();
  // The list of requests runs on from the start of the test, so the five of the device tab are cut
  // off to leave what this tab sent.
  requests.erase(requests.begin(), requests.begin() + std::ptrdiff_t(kDeviceTabLoads.size()));
  EXPECT_EQ(sorted(requests), kGeneralTabLoads);

  click("settings-tab-1");
  settle();
  ASSERT_NE(section(), nullptr);
  EXPECT_NE(section(), first.data());
  requests = core_.requests();
  // Nine requests came before this visit, five from the device tab and four from the general one;
  // what follows them belongs to the return.
  requests.erase(requests.begin(), requests.begin() + std::ptrdiff_t(kDeviceTabLoads.size() +
                                                                     kGeneralTabLoads.size()));
  EXPECT_EQ(sorted(requests), kDeviceTabLoads) << "returning loads again";
}

TEST_F(SettingsPage, ARepliedResetAfterLeavingTheTabChangesNothing) {
  open(SettingsTab::Device);
  core_.ok("POST /v1/device/rotate",
           R"({"device_id":"d1","mcp_url":"https://mcp.halvane.app/d/hlv_cap_new/mcp"})");
  click("rotate");
  // Only the answered question sends the reset. The tab is left before settle(), so the reply
  // arrives when its section no longer exists.
  ASSERT_TRUE(answer_prompt(true));
  click("settings-tab-0");
  settle();
  EXPECT_EQ(core_.sent_to("POST /v1/device/rotate").size(), 1u) << "the reset did run";
  EXPECT_TRUE(toasts().empty()) << "its reply found no section";
  EXPECT_EQ(section(), nullptr);
}

TEST_F(SettingsPage, LoadsAnsweredAfterLeavingTheTabChangeNothing) {
  show_page(SettingsTab::Device);
  // The jobs of the first visit take the places from 0 up to this count, and whatever is queued
  // later comes after them.
  const std::size_t first_visit = rt_.executor().pending();
  store().open_settings(SettingsTab::General);
  store().open_settings(SettingsTab::Device);
  // The loads of the visit that is shown now answer first ...
  while (rt_.executor().pending() > first_visit) rt_.executor().run_job(first_visit);
  // Hands the finished replies to the page before the script below changes, so that the shown
  // section has its values when the old loads run.
  test_support::process_ui_events();
  ASSERT_NE(section()->url_box(), nullptr);
  // ... then those of the left visit, with what the core says by then.
  core_.ok("GET /v1/device", device_json("https://mcp.halvane.app/d/hlv_cap_stale/mcp"));
  // Each reply now differs from what the page shows: another address, one allowed address, 7 days
  // and a failing log. If one of them got through, a check below would see it.
  core_.ok("GET /v1/device/policy",
           R"({"ip_allowlist":["10.0.0.1"],"capability_ttl_days":7,"capability_expires_at":null})");
  core_.on("GET /v1/device/access-log", {test_support::not_running()});
  settle();
  // Two requests, one for each visit, prove that the late loads really were answered and then
  // ignored. Without this the checks below could pass because nothing ran.
  EXPECT_EQ(core_.sent_to("GET /v1/device/policy").size(), 2u) << "the left visit's loads ran";
  EXPECT_EQ(section()->url_box()->address(), kAddress);
  EXPECT_TRUE(section()->access_control()->allowlist_lines().empty());
  EXPECT_FALSE(section()->access_control()->ttl().has_value());
  EXPECT_EQ(section()->access_log()->error(), "");
  EXPECT_EQ(section()->access_log()->loaded_pages(), 1u);
  EXPECT_TRUE(toasts().empty());
}

TEST_F(SettingsPage, ATabPastTheLastShowsAboutAndTheFactoryBuildsThePage) {
  // The strip has four tabs, numbered 0 to 3, so 7 names none of them and must end on the last.
  store().open_settings(SettingsTab(7));
  auto view = halvane::ui::pages::create_page(halvane::ui::state::PageKind::Settings, store());
  // `view` owns this page and page_ stays null, so the fixture's lookups cannot be used here and
  // the page is asked directly. It is destroyed at the end of the test body, before the fixture
  // resets the Store.
  auto* page = qobject_cast<Settings*>(view.widget.get());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->tab(), SettingsTab::About);
  EXPECT_TRUE(page->findChild<widgets::SegmentedBar*>("settings-tab")->buttons()[3]->selected());
  settle();
  // The single request shows that no other tab's section was built on the way to About.
  EXPECT_EQ(core_.requests(), std::vector<std::string>{"GET /v1/diagnostics"});
}

}  // namespace
}  // namespace settings_test
