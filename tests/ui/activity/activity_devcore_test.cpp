// The activity page on a live Store against the development core: paging through seeded calls
// pauses the list while the simulated assistant goes on, clearing reaches the core, and a core
// that goes away turns the list to waiting.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <fstream>
#include <memory>

#include "api/json.hpp"
#include "support/dev_core_ui_test.hpp"
#include "ui/pages/activity/activity.hpp"
#include "ui/state/store.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/state/store_links.hpp"
#include "ui/widgets/button.hpp"

namespace {

using halvane::ui::pages::activity::Activity;
using halvane::ui::state::PrefsFile;
using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;

// Runs the activity page on a live Store that talks to a development core, and checks what the
// user would see. Each test writes a state file with seed(), calls start(), then open(), which
// installs the process-wide Store and shows the page on it. From there the tests click widgets by
// object name and poll texts through wait_for, because answers from the core arrive later.
// Requests that reached the core are read back from its record in the data directory.
class ActivityAgainstDevCore : public test_support::DevCoreUiTest {
 protected:
  void TearDown() override {
    // The page was built on a reference to the Store, so it is destroyed before the handle lets
    // the Store go.
    page_.reset();
    StoreHandle::reset();
  }

  // `count` finished shell calls, the newest a second ago.
  void seed(int count) {
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    api::Json calls = api::Json::array();
    for (int id = 1; id <= count; ++id) {
      // Call ids double as revisions, and ages step by one second: with count 51, call 51 is 1 s
      // old and call 1 is 51 s old.
      calls.push_back({{"id", id},
                       {"rev", id},
                       {"ts_ms", now - std::int64_t(count - id + 1) * 1000},
                       {"tool", "run_shell"},
                       {"kind", "shell"},
                       {"summary", "echo " + std::to_string(id)},
                       {"args", api::Json{{"command", "echo " + std::to_string(id)}}.dump()},
                       {"state", "ok"},
                       {"duration_ms", 15}});
    }
    // Both rev and next_call are the highest id given out in the loop, so the feed's counters
    // agree with its calls.
    const api::Json activity{{"epoch", 5}, {"rev", count}, {"next_call", count}, {"calls", calls}};
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before start() runs.
    std::ofstream(data_dir_ / "devcore-state.json") << api::Json{{"activity", activity}}.dump();
  }

  void open() {
    // Installed: the page asks its questions through the process's one Store.
    StoreHandle::install(
        std::make_unique<Store>(PrefsFile(data_dir_ / "desktop-ui.json"),
                                halvane::ui::state::production_store_links(data_dir_)));
    // Borrowed: the handle owns the Store, and this pointer is good until TearDown resets it.
    store_ = &StoreHandle::get();
    page_ = std::make_unique<Activity>(*store_);
    page_->resize(1100, 900);
    page_->show();
  }

  // Finds hidden widgets as well, and gives null for an unknown name. Needs open() first, since
  // page_ is null until then.
  QWidget* find(const QString& id) const { return page_->findChild<QWidget*>(id); }
  void click(const QString& id) {
    QWidget* widget = find(id);
    // A failed ASSERT leaves click() only; the test that called it carries on.
    ASSERT_NE(widget, nullptr) << id.toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }
  // A missing button reads as an empty string, so a wait_for condition can poll before the button
  // exists.
  QString button(const QString& id) const {
    auto* b = page_->findChild<widgets::Button*>(id);
    return b ? b->el().label() : QString();
  }
  // False for a missing button too, so true means it is there and disabled.
  bool disabled(const QString& id) const {
    auto* b = page_->findChild<widgets::Button*>(id);
    return b && b->el().is_disabled();
  }
  QString label(const QString& id) const {
    auto* l = page_->findChild<QLabel*>(id);
    return l ? l->text() : QString();
  }
  // The pager's summary, empty while the pager is hidden.
  // The range, followed by the paging note while it shows.
  QString pager_text() const {
    QWidget* pager = find("act-pager");
    if (!pager || pager->isHidden()) return {};
    QString text;
    for (QLabel* l : pager->findChildren<QLabel*>()) {
      // The pager holds several labels; the range is the one that begins with "第". The note begins
      // with " · " and is not picked up here.
      if (l->text().startsWith("第")) text = l->text();
    }
    auto* note = pager->findChild<QLabel*>("act-pager-note");
    if (note && !note->isHidden()) text += note->text();
    return text;
  }
  // Counts exact matches of method and path, one JSON object per line. A record that does not
  // exist yet counts as 0, which lets tests poll it.
  std::size_t recorded(const std::string& method, const std::string& path) const {
    std::size_t n = 0;
    std::ifstream record(data_dir_ / "devcore-requests.jsonl");
    for (std::string line; std::getline(record, line);) {
      const auto entry = api::Json::parse(line);
      n += entry["method"] == method && entry["path"] == path;
    }
    return n;
  }

  Store* store_ = nullptr;
  std::unique_ptr<Activity> page_;
};

TEST_F(ActivityAgainstDevCore, PagingPausesWhileTheAssistantGoesOnAndLatestGoesLive) {
  seed(51);
  start();
  open();
  // With 50 calls to a page, 51 calls are the smallest number that gives a second page, holding
  // one call.
  ASSERT_TRUE(wait_for([&] { return pager_text() == "第 1–50 条，共 51 条"; }))
      << pager_text().toStdString();
  click("act-pager-next");
  ASSERT_TRUE(wait_for([&] {
    return pager_text() == "第 51–51 条，共 51 条 · 翻页时已暂停刷新，回到第 1 页自动继续";
  })) << pager_text().toStdString();
  EXPECT_EQ(button("act-pause"), "继续");

  start({"--simulate"});
  // The simulation keeps adding calls, so the number is left open; the match only needs the button
  // to count some.
  const QRegularExpression more("^继续 · (\\d+) 条新调用$");
  ASSERT_TRUE(wait_for([&] { return more.match(button("act-pause")).hasMatch(); }))
      << button("act-pause").toStdString();
  // New calls are counted on the button while the range still says 51, since the paused list is a
  // copy.
  EXPECT_EQ(pager_text(), "第 51–51 条，共 51 条 · 翻页时已暂停刷新，回到第 1 页自动继续");
  EXPECT_EQ(label("act-state"), "已暂停");

  click("act-pager-latest");
  ASSERT_TRUE(wait_for([&] { return button("act-pause") == "暂停"; }));
  EXPECT_EQ(label("act-state"), "实时");
  const QRegularExpression live("^第 1–50 条，共 (\\d+) 条$");
  const auto shown = live.match(pager_text());
  ASSERT_TRUE(shown.hasMatch()) << pager_text().toStdString();
  // A total above 51 shows that the calls held back during the pause have joined the list.
  EXPECT_GT(shown.captured(1).toInt(), 51);
}

TEST_F(ActivityAgainstDevCore, ClearingAsksThenReachesTheCoreAndGoesLiveOnPageOne) {
  seed(51);
  start();
  open();
  ASSERT_TRUE(wait_for([&] { return !pager_text().isEmpty(); }));
  click("act-pager-next");
  // Paging on froze the list, so the checks after clearing start from a paused page two.
  ASSERT_TRUE(wait_for([&] { return page_->freeze().frozen.has_value(); }));
  click("act-clear");
  // The click only puts a question in the Store; the request goes out after the answer below.
  ASSERT_TRUE(wait_for([&] { return store_->state().confirm.has_value(); }));
  EXPECT_EQ(store_->state().confirm->title, "清空调用记录");
  store_->answer_confirm_yes();
  ASSERT_TRUE(wait_for([&] { return recorded("DELETE", "/v1/activity/calls") == 1; }));
  EXPECT_FALSE(page_->freeze().frozen);
  // Pages count from 0 here, so this is the first page.
  EXPECT_EQ(page_->freeze().page, 0u);
  EXPECT_TRUE(wait_for([&] { return disabled("act-clear"); }))
      << "nothing left to clear once the core has forgotten the calls";
  EXPECT_EQ(button("act-pause"), "暂停");
}

TEST_F(ActivityAgainstDevCore, ACoreThatGoesAwayLeavesTheCallsWaitingUntilItIsBack) {
  seed(3);
  start();
  open();
  ASSERT_TRUE(wait_for([&] { return find("call-3") != nullptr; }));
  EXPECT_EQ(label("act-state"), "实时");
  // Drops the running core while the page and its Store stay as they are; the later start() brings
  // one back for the same Store.
  core_.reset();
  ASSERT_TRUE(wait_for([&] { return find("act-feed-error") != nullptr; }));
  EXPECT_EQ(label("act-state"), "等待后台服务");
  EXPECT_NE(find("call-3"), nullptr) << "the list keeps the calls it has";
  start();
  // Recovery gets up to 60 seconds, as it depends on the Store reaching the new core by itself.
  EXPECT_TRUE(wait_for([&] { return label("act-state") == "实时"; }, std::chrono::seconds(60)));
}

}  // namespace
