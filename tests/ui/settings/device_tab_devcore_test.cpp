// The device tab on a live Store against the development core: resetting the address with and
// without a lifetime, reconnecting, an address that ends at this very millisecond, this computer
// deleted from the account, and an access log of more than one page with the core's refusals.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLabel>
#include <QTest>
#include <QTimeZone>
#include <filesystem>
#include <fstream>
#include <memory>

#include "api/device_policy.hpp"
#include "api/devices.hpp"
#include "api/diagnostics.hpp"
#include "api/json.hpp"
#include "api/status.hpp"
#include "settings_fixture.hpp"
#include "support/dev_core_ui_test.hpp"
#include "support/fake_store_links.hpp"
#include "support/time_zone.hpp"
#include "support/ui_driver.hpp"
#include "text/time_texts.hpp"
#include "ui/executor.hpp"
#include "ui/pages/settings/access_control.hpp"
#include "ui/pages/settings/access_log_card.hpp"
#include "ui/pages/settings/device_section.hpp"
#include "ui/pages/settings/settings.hpp"
#include "ui/parts/url_box.hpp"
#include "ui/scheduler.hpp"
#include "ui/state/store.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/state/store_links.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/mark.hpp"
#include "ui/widgets/pager.hpp"

namespace {

using halvane::ui::pages::settings::AccessLogCard;
using halvane::ui::pages::settings::DeviceSection;
using halvane::ui::pages::settings::Settings;
using halvane::ui::state::PrefsFile;
using halvane::ui::state::SettingsTab;
using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;

// The core's "2030-01-02T03:04:05Z" as the card writes it in UTC.
QString utc_text(const std::string& rfc3339) {
  return QDateTime::fromString(QString::fromStdString(rfc3339), Qt::ISODate)
      .toTimeZone(QTimeZone::utc())
      .toString("yyyy/MM/dd HH:mm:ss");
}

// Used to put the frozen clock on an address's end or one millisecond before it;
// "2030-03-17T17:46:40Z" gives 1900000000000.
std::int64_t epoch_ms(const std::string& rfc3339) {
  return QDateTime::fromString(QString::fromStdString(rfc3339), Qt::ISODate).toMSecsSinceEpoch();
}

// Each test starts with a running core and a registered computer but no page. A test first
// prepares the core through the api calls (policy, probes), then replaces the clock if it needs
// to, and opens the tab last, because the opening reads are what show the prepared state.
class DeviceTabAgainstDevCore : public test_support::DevCoreUiTest {
 protected:
  void SetUp() override {
    // A failed ASSERT only returns from the function it stands in. The wrapper carries the failure
    // up, so the later steps do not run against a core that never started.
    ASSERT_NO_FATAL_FAILURE(DevCoreUiTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(start());
    // Sends the first register request, which the reconnect test counts along with its own.
    ASSERT_NO_FATAL_FAILURE(register_this_computer("device@example.com"));
  }
  void TearDown() override {
    // The page holds a reference to the Store, so it must go before the handle is reset. After a
    // failed set-up the pointer is still null, and deleting null does nothing.
    delete page_;
    StoreHandle::reset();
  }

  Store& store() { return StoreHandle::get(); }

  // The UI reads this clock from now on; the core keeps the real one.
  test_support::FakeClock& freeze_clock() {
    // Replaces the whole Runtime, so it is called before the Store and the page are created. The
    // returned reference points into the clock owned by the new Runtime and is valid only as long
    // as that one lives.
    auto clock = std::make_unique<test_support::FakeClock>();
    // Taken before the move below, after which the unique_ptr is null.
    auto& frozen = *clock;
    // Begins at the real time, so the UI and the core agree until the test moves the clock.
    frozen.set_wall_ms(QDateTime::currentMSecsSinceEpoch());
    // Destroys the old Runtime first. With the assignment alone, the new one would be built while
    // the old one was still alive.
    runtime_.reset();
    runtime_ = std::make_unique<halvane::ui::Runtime>(
        std::move(clock), std::make_unique<halvane::ui::QtScheduler>(),
        std::make_unique<halvane::ui::PoolExecutor>());
    return frozen;
  }

  // The settings page on the device tab once the tab's opening loads have been shown.
  void open_device_tab() {
    StoreHandle::install(
        std::make_unique<Store>(PrefsFile(data_dir_ / "desktop-ui.json"),
                                test_support::without_update_service(
                                    halvane::ui::state::production_store_links(data_dir_))));
    // The access cards depend on the registration in the status, so the page is not built until
    // the first status has arrived.
    ASSERT_TRUE(wait_for([&] { return store().state().status.has_value(); }));
    store().open_settings(SettingsTab::Device);
    page_ = new Settings(store());
    page_->resize(1000, 1800);
    page_->show();
    ASSERT_NO_FATAL_FAILURE(wait_for_loaded_tab());
  }
  void wait_for_loaded_tab() {
    // Each step may still be missing while the loads run, so the chain stops at the first null and
    // is tried again. A loaded page of the log is not yet a drawn one, hence the check for the
    // visible summary as well. It also needs an address box, so it suits only a registered
    // computer with an address.
    ASSERT_TRUE(wait_for([&] {
      auto* s = section();
      return s && s->url_box() && s->access_control() && s->access_control()->loaded() &&
             s->access_log() && s->access_log()->loaded_pages() == 1 && shows("log-summary");
    }));
  }
  // Leaves the device tab and comes back to a fresh section.
  void reopen_device_tab() {
    // Switching to another tab destroys the section. The wait for null matters: otherwise
    // wait_for_loaded_tab() could be satisfied by the old section, which is loaded already.
    store().open_settings(SettingsTab::General);
    ASSERT_TRUE(wait_for([&] { return section() == nullptr; }));
    store().open_settings(SettingsTab::Device);
    ASSERT_NO_FATAL_FAILURE(wait_for_loaded_tab());
  }

  // Looked up on each call and null while another tab is shown. Keeping the pointer across a tab
  // change would leave it dangling.
  DeviceSection* section() const { return page_->findChild<DeviceSection*>(); }
  template <class T = QWidget>
  T* find(const QString& id) const {
    return page_->findChild<T*>(id);
  }
  // A control acts only once the view has drawn it live: clicks on a disabled or inert one are
  // swallowed.
  void click(const QString& id) {
    // The widget is searched for again on each try, because a redraw may replace it. A Button must
    // be live and a Mark must not be inert; for other widgets being enabled is enough.
    ASSERT_TRUE(wait_for([&] {
      QWidget* w = find(id);
      if (!w || !w->isEnabled()) return false;
      if (auto* button = qobject_cast<widgets::Button*>(w)) return button->el().is_live();
      auto* mark = qobject_cast<widgets::Mark*>(w);
      return !mark || !mark->inert();
    })) << id.toStdString();
    QWidget* w = find(id);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
  std::optional<test_support::AskedPrompt> answer_prompt(bool yes) {
    // Gives nullopt when no question appears in time, so a caller that needs one asserts on the
    // result.
    if (!wait_for([&] { return store().state().confirm.has_value(); })) return std::nullopt;
    const auto& asked = *store().state().confirm;
    // Copied before answering, because `asked` refers into the Store's state and answering changes
    // that state.
    test_support::AskedPrompt out{asked.title, asked.body, asked.label, asked.danger};
    yes ? store().answer_confirm_yes() : store().answer_confirm_no();
    return out;
  }
  QString last_toast() const {
    const auto& toasts = StoreHandle::get().state().toasts;
    return toasts.empty() ? QString() : toasts.back().text;
  }
  bool shows(const QString& id) const {
    QWidget* w = find(id);
    // Visibility is judged relative to the page: a widget counts when neither it nor a parent
    // below the page is hidden.
    return w && w->isVisibleTo(page_);
  }
  bool shows_label(const QString& text) const {
    for (QLabel* l : page_->findChildren<QLabel*>()) {
      // Compares the whole text of a label, so a sentence split over several labels is not found.
      if (l->isVisibleTo(page_) && l->text() == text) return true;
    }
    return false;
  }
  // Needs a log card with its pager on the page.
  QString pager_text() const { return find<widgets::Pager>("log-pager")->page_text(); }
  AccessLogCard* log() const { return section()->access_log(); }
  // The queries of the access-log reads the core answered, in order.
  std::vector<api::Json> log_queries() const {
    std::vector<api::Json> out;
    // Reads the core's own request record, one JSON object on each line, so it shows what arrived
    // and not what the UI believes it sent.
    std::ifstream record(data_dir_ / "devcore-requests.jsonl");
    for (std::string line; std::getline(record, line);) {
      const auto entry = api::Json::parse(line);
      // A read without a query adds a null entry, so the size of the result is still the number of
      // reads.
      if (entry["path"] == "/v1/device/access-log")
        out.push_back(entry.value("query", api::Json()));
    }
    return out;
  }
  // `allowed` self-tests that reach this computer, then `refused` ones that the allow-list stops.
  void run_probes(int allowed, int refused) {
    // The self-tests need the tunnel, so nothing is sent until the core reports it online.
    ASSERT_TRUE(wait_for([] {
      const auto status = api::get_status();
      return status && api::tunnel_of(*status) == api::Tunnel::Online;
    }));
    for (int i = 0; i < allowed; ++i) ASSERT_TRUE(api::run_self_test());
    // Leaves the policy untouched when no refusals are wanted.
    if (refused == 0) return;
    // Set only after the allowed probes, since from here on the list stops them.
    ASSERT_TRUE(api::set_device_policy({"10.0.0.0/8"}, std::nullopt));
    // A refused self-test must still return a result; the refusal itself is looked for in the
    // access log.
    for (int i = 0; i < refused; ++i) ASSERT_TRUE(api::run_self_test());
  }

  Settings* page_ = nullptr;
};

// Resets once without a lifetime and once with thirty days, then reconnects, on one page
// throughout. The order matters, because the first toast is recognised only by there being one at
// all.
TEST_F(DeviceTabAgainstDevCore, ResetWithAndWithoutALifetimeThenReconnect) {
  support::ScopedTimeZone utc("UTC");
  ASSERT_NO_FATAL_FAILURE(open_device_tab());
  const std::string first = section()->url_box()->address();
  section()->url_box()->toggle_reveal();

  ASSERT_NO_FATAL_FAILURE(click("rotate"));
  const auto asked = answer_prompt(true);
  ASSERT_TRUE(asked);
  settings_test::expect_reset_question(*asked);
  ASSERT_TRUE(wait_for([&] { return !last_toast().isEmpty(); }));
  EXPECT_EQ(last_toast(), "已生成新地址，旧地址已失效");
  EXPECT_EQ(recorded("POST", "/v1/device/rotate").size(), 1u);
  EXPECT_NE(section()->url_box()->address(), first);
  // The new address is random to the test, so it is compared with the core's record and not with a
  // fixed text.
  EXPECT_EQ(section()->url_box()->address(), api::get_device()->mcp_url);
  EXPECT_FALSE(section()->url_box()->revealed()) << "a new address is masked again";
  EXPECT_FALSE(section()->expires_at());

  ASSERT_NO_FATAL_FAILURE(click("ttl-2"));
  ASSERT_TRUE(wait_for([&] { return section()->access_control()->ttl() == 30; }));
  ASSERT_NO_FATAL_FAILURE(click("ac-save"));
  // Waits until the lifetime is saved, so that the core knows it before it makes the second
  // address.
  ASSERT_TRUE(wait_for([&] { return last_toast() == "已保存访问控制"; }));
  ASSERT_NO_FATAL_FAILURE(click("rotate"));
  ASSERT_TRUE(answer_prompt(true));
  // The closing full stop is part of the prefix: the toast of a reset without a lifetime ends
  // before it and would not match.
  ASSERT_TRUE(wait_for([&] { return last_toast().startsWith("已生成新地址，旧地址已失效。"); }));
  // The end is taken from the core and not computed here, since the core set it by its own clock.
  const auto ends = api::device_policy("GET", std::nullopt)->capability_expires_at;
  ASSERT_TRUE(ends);
  EXPECT_EQ(last_toast(), "已生成新地址，旧地址已失效。新地址 " + utc_text(*ends) + " 到期");
  EXPECT_EQ(section()->expires_at(), ends);
  // The label is drawn after the state has changed, so it is waited for, while the section's value
  // is compared at once.
  EXPECT_TRUE(wait_for([&] { return shows_label("地址有效期至 " + utc_text(*ends) + "。"); }));

  ASSERT_NO_FATAL_FAILURE(click("reregister"));
  const auto reconnect = answer_prompt(true);
  ASSERT_TRUE(reconnect);
  EXPECT_EQ(reconnect->title, "重新连接这台电脑");
  EXPECT_FALSE(reconnect->danger);
  ASSERT_TRUE(wait_for([&] { return last_toast() == "已重新连接"; }));
  const auto registered = recorded("POST", "/v1/device/register");
  ASSERT_EQ(registered.size(), 2u) << "the set-up's and the reconnect's";
  EXPECT_EQ(registered.back(), (api::Json{{"name", "我的电脑"}}));
  EXPECT_EQ(section()->url_box()->address(), api::get_device()->mcp_url)
      << "reconnecting keeps the address";
}

TEST_F(DeviceTabAgainstDevCore, AnAddressEndingAtThisMillisecondHasExpired) {
  // A lifetime of seven days gives the address an end to aim the clock at. The test moves the UI's
  // clock there instead of waiting.
  ASSERT_TRUE(api::set_device_policy({}, 7));
  const auto ends = api::device_policy("GET", std::nullopt)->capability_expires_at;
  ASSERT_TRUE(ends);
  // The core keeps its real clock and still treats the address as valid, so what expires here is
  // purely the card's own comparison.
  auto& clock = freeze_clock();
  clock.set_wall_ms(epoch_ms(*ends) - 1);
  // Formatted in the machine's zone by the shared time texts, so no zone has to be fixed.
  const QString when = QString::fromStdString(text::format_local_time(*ends));
  ASSERT_NO_FATAL_FAILURE(open_device_tab());
  ASSERT_TRUE(wait_for([&] { return shows_label("地址有效期至 " + when + "。"); }));
  EXPECT_FALSE(shows("address-expired")) << "a millisecond before its end the address works";

  clock.set_wall_ms(epoch_ms(*ends));
  // Moving the frozen clock does not by itself build anything anew; a fresh section compares the
  // end with the time it finds.
  ASSERT_NO_FATAL_FAILURE(reopen_device_tab());
  ASSERT_TRUE(wait_for([&] { return shows("address-expired"); }));
  EXPECT_TRUE(shows_label("这个地址已于 " + when +
                          " 过期，AI 助手已无法使用。请点「重置 MCP 地址」生成新地址。"));
  // The two sentences exclude each other: an expired address must not also be called valid.
  EXPECT_FALSE(shows_label("地址有效期至 " + when + "。"));
}

TEST_F(DeviceTabAgainstDevCore, ThisComputerDeletedFromTheAccountLosesItsAddress) {
  ASSERT_NO_FATAL_FAILURE(open_device_tab());
  const auto id = api::get_device()->device_id;
  ASSERT_TRUE(id);
  // Deleted through the api and not by a click, so the open page has to learn of it from the
  // Store's status.
  ASSERT_TRUE(api::delete_device(*id));

  ASSERT_TRUE(wait_for([&] { return section()->url_box() == nullptr; }));
  ASSERT_TRUE(wait_for([&] {
    return shows_label("这台电脑上没有保存 MCP 地址。请到「设置 › 设备」点「重新连接」重新获取。");
  }));
  EXPECT_EQ(section()->access_control(), nullptr);
  EXPECT_EQ(section()->access_log(), nullptr);
  ASSERT_TRUE(wait_for([&] {
    auto* rotate = find<widgets::Button>("rotate");
    return rotate && !rotate->el().is_live();
  })) << "an unregistered computer has no address to reset";
}

// Fifteen allowed and ten refused probes make 25 entries, and a page holds twenty. Newest first,
// page one holds entries 25 to 6 and page two holds 5 to 1.
TEST_F(DeviceTabAgainstDevCore, ALogOfMoreThanAPageWithRefusalsOfTheAllowList) {
  ASSERT_NO_FATAL_FAILURE(run_probes(15, 10));
  ASSERT_NO_FATAL_FAILURE(open_device_tab());

  ASSERT_TRUE(wait_for([&] { return shows_label("IP 不在白名单"); }));
  ASSERT_TRUE(shows("log-denied"));
  QStringList denied;
  // The count and its words may sit in separate labels, so they are joined with spaces before
  // comparing.
  for (QLabel* l : find("log-denied")->findChildren<QLabel*>()) denied << l->text();
  EXPECT_EQ(denied.join(' '), "被拒 10 次");
  // The plus sign means that older entries may follow: one page has been read, and it was full.
  EXPECT_EQ(pager_text(), "1 / 1+");

  ASSERT_NO_FATAL_FAILURE(click("log-pager-next"));
  QWidget* next = find("log-pager-next");
  // Clicks directly and not through click(), which would wait for the control to be live again and
  // so miss the moment while the first read is under way.
  QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
  ASSERT_TRUE(wait_for([&] { return pager_text() == "2 / 2"; }));
  const auto reads = log_queries();
  // One read from opening the tab and one for both clicks.
  ASSERT_EQ(reads.size(), 2u) << "a double click sends one request";
  EXPECT_EQ(reads.back().value("before", ""), "6") << "below the oldest of the first twenty";

  ASSERT_NO_FATAL_FAILURE(click("log-pager-prev"));
  // The total stays at two after going back, now without the plus, because the end of the log has
  // been reached.
  ASSERT_TRUE(wait_for([&] { return pager_text() == "1 / 2"; }));
  EXPECT_EQ(log_queries().size(), 2u) << "a page read before is shown without a request";
}

// Entries older than the core keeps can go between two reads: the next page is then empty.
TEST_F(DeviceTabAgainstDevCore, AnEmptyOlderPageEndsTheLog) {
  // One entry more than a page: the first page holds 21 to 2 and leaves only entry 1 for the next.
  ASSERT_NO_FATAL_FAILURE(run_probes(21, 0));
  ASSERT_NO_FATAL_FAILURE(open_device_tab());
  EXPECT_EQ(pager_text(), "1 / 1+");

  // The state file is edited while the core is stopped, so that the restarted core reads the
  // changed log.
  ASSERT_TRUE(core_->stop().success());
  const auto state_file = data_dir_ / "devcore-state.json";
  auto state = api::Json::parse(std::ifstream(state_file));
  auto& entries = state["device"]["access"];
  // The entries are stored oldest first, so this removes entry 1, the only one the second page
  // would have had.
  entries.erase(entries.begin());
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the core starts again.
  std::ofstream(state_file) << state.dump();
  ASSERT_NO_FATAL_FAILURE(start());

  ASSERT_NO_FATAL_FAILURE(click("log-pager-next"));
  // The empty answer adds no page: the plus goes away and the card stays on page one, index 0,
  // without an error.
  ASSERT_TRUE(wait_for([&] { return pager_text() == "1 / 1"; }));
  ASSERT_EQ(log_queries().size(), 2u);
  EXPECT_EQ(log_queries().back().value("before", ""), "2");
  EXPECT_EQ(log()->page(), 0u);
  EXPECT_TRUE(log()->error().empty());
}

}  // namespace
