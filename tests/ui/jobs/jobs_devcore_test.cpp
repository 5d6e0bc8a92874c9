// The jobs panel against the development core, on a clock the test advances: a call's "查看任务"
// opens the job with an id that needs encoding, whose detail is fetched at once and again after
// every 3 s; stopping a simulated running job, and the core's refusal for one that ended while
// the question was open.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLabel>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "api/json.hpp"
#include "api/projects.hpp"
#include "support/dev_core_ui_test.hpp"
#include "support/fake_store_links.hpp"
#include "ui/executor.hpp"
#include "ui/pages/activity/activity.hpp"
#include "ui/pages/jobs/jobs_panel.hpp"
#include "ui/state/store.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/state/store_links.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/code_area.hpp"
#include "ui/widgets/elided_label.hpp"

namespace {

using namespace std::chrono_literals;
using halvane::ui::pages::activity::Activity;
using halvane::ui::pages::jobs::JobsPanel;
using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;

constexpr const char* kOddId = "a b/c";
// kOddId percent-encoded: the space becomes %20 and the slash %2F. A bare slash would split the id
// into two path segments.
constexpr const char* kOddPath = "/v1/activity/jobs/a%20b%2Fc";
constexpr const char* kToken = "hlv_ses_9f8e7d6c5b4a39281706";

// Joins a live Store and its views to the development core over the real API. Two clocks are in
// play: requests finish in real time, so the tests poll with wait_for, while UI timers stand still
// until advance() moves them. A test seeds the state file if it needs one, starts the core, opens
// the Store and then builds a view.
class JobsAgainstDevCore : public test_support::DevCoreUiTest {
 protected:
  void SetUp() override {
    DevCoreUiTest::SetUp();
    // The core's time is real; the UI's timers run when the test advances them.
    runtime_.reset();
    // The base's runtime is gone by now, so the two do not exist together. Requests run on the
    // pool by themselves; there is no queue for a test to step.
    rt_ =
        std::make_unique<test_support::TestRuntime>(std::make_unique<halvane::ui::PoolExecutor>());
  }
  void TearDown() override {
    // The views hold a reference to the Store, and the Store's timers run on the runtime, so the
    // order is views, Store, runtime.
    page_.reset();
    panel_.reset();
    StoreHandle::reset();
    rt_.reset();
  }

  // A finished job whose output holds a token, and the call that moved it to the background.
  void seed() {
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000;
    const api::Json job{{"job_id", kOddId},
                        {"status", "completed"},
                        {"project", "a b"},
                        {"summary", "构建"},
                        {"kind", "run_shell"},
                        {"created_at", now - 60},
                        {"started_at", now - 50},
                        {"ended_at", now - 20},
                        {"exit_code", -2},
                        {"source", std::string("make TOKEN=") + kToken},
                        {"stdout_tail", std::string("token ") + kToken},
                        {"purpose", "build"}};
    const api::Json call{{"id", 1},
                         {"rev", 1},
                         {"ts_ms", std::int64_t(now * 1000) - 60'000},
                         {"tool", "run_shell"},
                         {"kind", "shell"},
                         {"summary", "make"},
                         {"args", R"({"command":"make","background":true})"},
                         {"state", "background"},
                         {"job_id", kOddId}};
    const api::Json activity{
        {"epoch", 5}, {"rev", 1}, {"next_call", 1}, {"calls", {call}}, {"jobs", {job}}};
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // test goes on to start the core, which must come later.
    std::ofstream(data_dir_ / "devcore-state.json") << api::Json{{"activity", activity}}.dump();
  }

  // Called after start(), since its core link makes real requests; the host and the update link
  // are fakes. The Store belongs to StoreHandle, and store_ points at it until TearDown resets the
  // handle.
  Store& open_store() {
    StoreHandle::install(std::make_unique<Store>(
        halvane::ui::state::PrefsFile(data_dir_ / "desktop-ui.json"),
        halvane::ui::state::StoreLinks{
            std::make_shared<halvane::ui::state::ApiCoreLink>(),
            std::make_shared<test_support::FakeHost>(),
            [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); },
            std::make_shared<test_support::FakeUpdateLink>()}));
    store_ = &StoreHandle::get();
    return *store_;
  }

  std::size_t sent(const std::string& method, const std::string& path) const {
    return recorded(method, path).size();
  }
  template <class T = QWidget>
  T* find(const QString& id) const {
    QWidget* root = page_ ? static_cast<QWidget*>(page_.get()) : panel_.get();
    return root ? root->findChild<T*>(id) : nullptr;
  }
  void click(const QString& id) {
    QWidget* widget = find(id);
    // A failed ASSERT returns from click() but not from the calling test.
    ASSERT_NE(widget, nullptr) << id.toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }
  QString code(const QString& id) const {
    auto* area = find<widgets::CodeArea>(id);
    return area ? area->text_label()->text() : QString();
  }
  void advance(std::chrono::milliseconds by) { rt_->scheduler().advance(by); }

  // Refreshes the Store's list until a job matches.
  std::optional<api::ActivityJob> listed_job(
      const std::function<bool(const api::ActivityJob&)>& wanted) {
    std::optional<api::ActivityJob> found;
    wait_for([&] {
      const auto& s = store_->state();
      if (!s.jobs_in_flight) store_->refresh_jobs();
      // Before the first reply jobs is empty and the loop does nothing. There is no break, so the
      // last match in the list wins.
      for (const auto& job : s.jobs.value_or(std::vector<api::ActivityJob>{})) {
        if (wanted(job)) found = job;
      }
      return found.has_value();
    });
    return found;
  }

  std::unique_ptr<test_support::TestRuntime> rt_;
  Store* store_ = nullptr;
  std::unique_ptr<Activity> page_;
  std::unique_ptr<JobsPanel> panel_;
};

TEST_F(JobsAgainstDevCore, ACallsJobOpensSelectedAndIsFetchedEveryThreeSecondsWhileSelected) {
  seed();
  start();
  open_store();
  page_ = std::make_unique<Activity>(*store_);
  page_->resize(1100, 900);
  page_->show();
  ASSERT_TRUE(wait_for([&] { return find("call-1") != nullptr; }));
  // Opening the call reveals job-1, and clicking that brings up the jobs panel with the job
  // already selected.
  click("call-1");
  ASSERT_TRUE(wait_for([&] { return find("job-1") != nullptr; }));
  click("job-1");
  ASSERT_TRUE(wait_for([&] { return page_->jobs_panel() != nullptr; }));
  EXPECT_EQ(page_->jobs_panel()->state().selected, kOddId);

  ASSERT_TRUE(wait_for([&] { return code("job-out") == "token (已隐藏)"; }))
      << code("job-out").toStdString();
  // Still one however long the waits took, because the UI clock has not moved.
  EXPECT_EQ(sent("GET", kOddPath), 1u);
  EXPECT_EQ(code("job-src"), "make TOKEN=(已隐藏)");
  // The next fetch is due 3 s after the reply is applied, which follows the core's record of
  // the request: the clock moves on until the request arrives.
  for (std::size_t fetches = 2; fetches <= 3; ++fetches) {
    ASSERT_TRUE(wait_for([&] {
      // Advancing on each try does not pile up fetches, since the next 3 s start after the reply
      // to the last. Once the count is reached the clock is left alone.
      if (sent("GET", kOddPath) < fetches) advance(3s);
      return sent("GET", kOddPath) >= fetches;
    })) << "a finished job is fetched on while it stays selected";
    EXPECT_EQ(sent("GET", kOddPath), fetches);
  }

  store_->count_escape();
  // The pane stays in the widget tree and is hidden, so find() still returns it.
  ASSERT_TRUE(wait_for([&] { return !find("job-detail")->isVisible(); }));
  EXPECT_FALSE(page_->jobs_panel()->state().selected.has_value());
}

TEST_F(JobsAgainstDevCore, StoppingASimulatedJobAndTheRefusalForOneThatEndedMeanwhile) {
  start({"--simulate"});
  const auto folder = home_.path() / "app";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(api::add_project(folder.string()));
  open_store();
  panel_ = std::make_unique<JobsPanel>(*store_);
  panel_->resize(1100, 900);
  panel_->show();

  // The long simulated job, just started: seconds of running left to stop it in.
  const auto fresh = [](const api::ActivityJob& job) {
    // Under 2 s of running time: a job that has run for longer might end by itself before the stop
    // reaches it. A missing elapsed_secs does not count as fresh.
    return job.summary == "npm run dev" &&
           api::job_status_of(job.status) == api::JobStatus::Running && job.elapsed_secs &&
           *job.elapsed_secs < 2;
  };
  const auto first = listed_job(fresh);
  ASSERT_TRUE(first);
  const QString row = QString::fromStdString("job-" + first->job_id);
  const std::string detail_path = "/v1/activity/jobs/" + first->job_id;
  ASSERT_TRUE(wait_for([&] { return find(row) != nullptr; }));
  click(row);
  // Exactly one fetch is a stable state to wait for: the next needs the UI clock, which stands
  // still.
  ASSERT_TRUE(wait_for([&] { return sent("GET", detail_path) == 1; }));
  ASSERT_TRUE(wait_for([&] {
    auto* stop = find<widgets::Button>("job-stop-detail");
    return stop && stop->isVisible();
  }));
  click("job-stop-detail");
  ASSERT_TRUE(store_->state().confirm.has_value());
  // The expected text below puts the project between the quotation marks, so it must not be empty.
  ASSERT_FALSE(first->project.empty());
  EXPECT_EQ(store_->state().confirm->body,
            QString::fromStdString("确定要终止「" + first->project +
                                   "」里正在运行的这个任务吗？\n已经产生的改动不会回滚。"));
  store_->answer_confirm_yes();
  ASSERT_TRUE(wait_for([&] { return sent("POST", detail_path + "/stop") == 1; }));
  ASSERT_TRUE(wait_for([&] {
    const auto& toasts = store_->state().toasts;
    return !toasts.empty() && toasts.back().text == "已发出终止请求";
  }));
  EXPECT_TRUE(wait_for([&] { return sent("GET", detail_path) == 2; }))
      << "the detail is fetched again without waiting for the clock";

  // The first job is being stopped, so another fresh one is needed and the first id is excluded;
  // this may wait until the simulation starts it.
  const auto second = listed_job(
      [&](const api::ActivityJob& job) { return fresh(job) && job.job_id != first->job_id; });
  ASSERT_TRUE(second);
  const QString stop = QString::fromStdString("stop-" + second->job_id);
  ASSERT_TRUE(wait_for([&] { return find(stop) != nullptr; }));
  click(stop);
  ASSERT_TRUE(store_->state().confirm.has_value());
  // Goes straight to the core while the question is open, so the yes given later concerns a job
  // that has ended.
  ASSERT_TRUE(api::stop_job(second->job_id));
  // The yes must wait for this status, or the core could still accept the stop and no error would
  // appear. value() throws if the request itself fails.
  ASSERT_TRUE(
      wait_for([&] { return api::get_job_detail(second->job_id).value().status == "stopped"; }));
  store_->answer_confirm_yes();
  // The panel renders after the reply is applied, so wait for the error box itself.
  EXPECT_TRUE(wait_for([&] {
    return panel_->state().stop_error == "这个后台任务已经结束了。" &&
           find("jobs-error") != nullptr;
  }));
}

// Two jobs of the core's record, the older in a project and the newer in none (the core ends
// what a previous run left running, so neither can be stopped here). The project list names the
// older one's project otherwise: a job row shows the job's own `project`.
TEST_F(JobsAgainstDevCore, JobsComeNewestFirstNamedByTheirOwnProject) {
  const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000;
  const auto job = [&](const char* id, const char* project, double started) {
    return api::Json{{"job_id", id},          {"status", "running"}, {"project", project},
                     {"summary", "npm test"}, {"kind", "run_shell"}, {"created_at", started},
                     {"started_at", started}, {"purpose", "test"}};
  };
  // The listed project has id p1 and name web-shop, so a row that looked the name up would start
  // with web-shop instead of p1.
  const api::Json projects{
      {"items",
       {{{"id", "p1"}, {"name", "web-shop"}, {"path", "/tmp/web-shop"}, {"enabled", true}}}}};
  // The older job is stored first, so the order checked below cannot come from the file's order.
  const api::Json activity{{"epoch", 5},
                           {"rev", 0},
                           {"next_call", 1},
                           {"calls", api::Json::array()},
                           {"jobs", {job("older", "p1", now - 60), job("newer", "", now - 10)}}};
  std::ofstream(data_dir_ / "devcore-state.json")
      << api::Json{{"activity", activity}, {"projects", projects}}.dump();
  start();
  open_store();
  // Loaded before the panel exists: without the project list a name lookup could not happen and
  // the p1 check would prove nothing.
  store_->refresh_projects();
  ASSERT_TRUE(wait_for([&] { return store_->state().projects.has_value(); }));
  ASSERT_TRUE(listed_job([](const api::ActivityJob& j) { return j.job_id == "older"; }));
  ASSERT_EQ(store_->state().jobs->size(), 2u);
  EXPECT_EQ(store_->state().jobs->front().job_id, "newer");
  panel_ = std::make_unique<JobsPanel>(*store_);
  panel_->resize(1100, 900);
  panel_->show();
  ASSERT_TRUE(wait_for([&] { return find("job-older") != nullptr; }));
  const auto meta = [&](const char* id) {
    return find(id)->findChild<widgets::ElidedLabel*>("job-meta")->full_text().toStdString();
  };
  EXPECT_TRUE(meta("job-older").starts_with("p1 · ")) << meta("job-older");
  // An empty project must leave no separator behind, neither at the start nor as two in a row.
  EXPECT_FALSE(meta("job-newer").starts_with(" · ")) << meta("job-newer");
  EXPECT_EQ(meta("job-newer").find(" ·  · "), std::string::npos) << meta("job-newer");
  // Both positions are mapped to the panel, since y() alone is relative to each row's parent; a
  // smaller y is higher up.
  EXPECT_LT(find("job-newer")->mapTo(panel_.get(), QPoint()).y(),
            find("job-older")->mapTo(panel_.get(), QPoint()).y());
}

}  // namespace
