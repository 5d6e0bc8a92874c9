// Controls of a page that take the window to another place, clicked in the real window: the Shell
// drops the page whose control was clicked, and nothing of that page may run on after it.
#include <QTest>
#include <chrono>
#include <memory>
#include <string>

#include "support/live_store.hpp"
#include "support/scripted_core.hpp"
#include "ui/shell/main_window.hpp"
#include "ui/shell/shell.hpp"

namespace {

using namespace std::chrono_literals;
using halvane::ui::shell::MainWindow;
using halvane::ui::state::ActivityTab;
using halvane::ui::state::PageKind;

// A call with a job is in the background, one without has ended well. The time grows with the id,
// so call 2 is one millisecond newer than call 1.
api::CallEvent feed_call(std::uint64_t id, std::optional<std::string> job_id) {
  api::CallEvent c;
  c.id = id;
  c.ts_ms = 1'700'000'000'000 + std::int64_t(id);
  c.tool = "run_shell";
  c.kind = "shell";
  c.summary = "make " + std::to_string(id);
  c.state = job_id ? "background" : "ok";
  c.job_id = std::move(job_id);
  return c;
}

api::ActivityJob running_job(std::string id) {
  api::ActivityJob j;
  j.job_id = std::move(id);
  j.status = "running";
  j.project = "app";
  j.kind = "build";
  return j;
}

// Where a click left the window.
struct Landing {
  // The tab is compared only when the page is Activity, and the job only when it is set, so
  // {PageKind::Projects} alone is a full expectation.
  PageKind page;
  ActivityTab tab = ActivityTab::Calls;
  std::optional<std::string> job = std::nullopt;
};

class ClickThatLeavesItsPage : public test_support::LiveStoreTest {
 protected:
  // The core's status and jobs stand before start(), and the window is up before the feed page is
  // applied, so the call rows come from an update of an open page. Call 2 belongs to job-7; call 1
  // has no job.
  ClickThatLeavesItsPage() {
    core_->set_status(test_support::settled_status());
    core_->set_jobs(api::Jobs{{running_job("job-7")}});
    start();
    window_ = std::make_unique<MainWindow>(*store_);
    window_->resize(1120, 760);
    window_->show();
    pass(0ms);
    store_->apply_call_page(
        api::CallPage{1, 2, true, 0, {feed_call(2, "job-7"), feed_call(1, {})}});
    store_->refresh_jobs();
    settle();
  }
  // MainWindow is built on *store_, so it goes while the base class still holds the Store.
  ~ClickThatLeavesItsPage() override { window_.reset(); }

  // A left press and release in the middle of the control, as the pointer gives them.
  void press_and_release(const QString& id) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    QWidget* control = find(id);
    ASSERT_NE(control, nullptr) << id.toStdString();
    ASSERT_TRUE(control->isVisible()) << id.toStdString();
    const QPoint middle = control->rect().center();
    QTest::mousePress(control, Qt::LeftButton, {}, middle);
    // The release may drop the page together with control, so the pointer is not used after it.
    QTest::mouseRelease(control, Qt::LeftButton, {}, middle);
    settle();
  }

  void expect_at(const Landing& landing, const QString& clicked) {
    const auto& s = state();
    EXPECT_EQ(window_->shell()->page_kind(), landing.page) << clicked.toStdString();
    EXPECT_EQ(s.page, landing.page) << clicked.toStdString();
    if (landing.page == PageKind::Activity) {
      EXPECT_EQ(s.activity_tab, landing.tab) << clicked.toStdString();
    }
    if (landing.job) {
      // The job travels through open_job in the Store. The panel empties that field when it takes
      // the job, so an empty field and a visible detail together show that it arrived.
      EXPECT_FALSE(s.open_job.has_value()) << "the jobs panel took the job";
      QWidget* detail = find("job-detail");
      EXPECT_TRUE(detail && detail->isVisible()) << clicked.toStdString();
    }
  }

  void go_home() {
    store_->select_page(PageKind::Home);
    settle();
    ASSERT_EQ(window_->shell()->page_kind(), PageKind::Home);
  }

  test_support::ScriptedCore pages_core_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(ClickThatLeavesItsPage, OnEveryHomeControlLandsWhereItPoints) {
  ASSERT_EQ(window_->shell()->page_kind(), PageKind::Home);
  // The order adds a check: stat-calls follows a visit that ended on the Jobs tab, so it must
  // bring back Calls and not just reopen the page.
  const std::vector<std::pair<QString, Landing>> controls = {
      {"call-c-2", {PageKind::Activity}},
      {"home-job-job-7", {PageKind::Activity, ActivityTab::Jobs, "job-7"}},
      {"stat-calls", {PageKind::Activity}},
      {"stat-jobs", {PageKind::Activity, ActivityTab::Jobs}},
      {"stat-projects", {PageKind::Projects}},
      {"live-all", {PageKind::Activity}},
      {"jobs-all", {PageKind::Activity, ActivityTab::Jobs}},
  };
  for (const auto& [id, landing] : controls) {
    press_and_release(id);
    expect_at(landing, id);
    go_home();
  }
}

TEST_F(ClickThatLeavesItsPage, OnTheSkillsPageLandsOnTheProjects) {
  store_->select_page(PageKind::Skills);
  settle();
  press_and_release("go-projects");
  expect_at({PageKind::Projects}, "go-projects");
}

// The activity page keeps itself but changes its tab and its rows under the clicked control.
TEST_F(ClickThatLeavesItsPage, OrItsTabOnTheActivityPageLandsOnTheJob) {
  press_and_release("live-all");
  // In call-2 and job-2 the number is the call's id, while job-job-7 further down ends in the
  // job's own id.
  press_and_release("call-2");
  press_and_release("job-2");
  expect_at({PageKind::Activity, ActivityTab::Jobs, "job-7"}, "job-2");
  press_and_release("job-job-7");
  expect_at({PageKind::Activity, ActivityTab::Jobs}, "job-job-7");
  QWidget* detail = find("job-detail");
  EXPECT_FALSE(detail && detail->isVisible()) << "a click on the selected job closes its detail";
}

}  // namespace
