// The jobs panel: a page of jobs with one selected beside its detail, and below it the panel of
// a core that cannot be reached, with its error box above the empty list. Then the panel in the
// page's scrolling column, the last job just chosen.
#include <QApplication>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

#include "screenshot_runtime.hpp"
#include "support/fake_store_links.hpp"
#include "ui/pages/jobs/jobs_panel.hpp"
#include "view_registry.hpp"
#include "view_state.hpp"

namespace jobs_view {
namespace {

using namespace std::chrono_literals;
using halvane::ui::pages::jobs::JobsPanel;
using halvane::ui::state::Store;

double now_secs() { return double(screenshot_runtime().clock().wall_ms()) / 1000; }

api::ActivityJob job(std::string id, std::string status, std::optional<std::string> summary,
                     std::string kind, std::string project, double started_ago_s,
                     std::optional<std::int64_t> exit_code) {
  api::ActivityJob j;
  j.job_id = std::move(id);
  j.status = std::move(status);
  j.summary = std::move(summary);
  j.kind = std::move(kind);
  j.project = std::move(project);
  j.started_at = now_secs() - started_ago_s;
  j.elapsed_secs = std::min(started_ago_s, 200.0);
  j.exit_code = exit_code;
  return j;
}

// A Store whose own reads find a page of jobs, on a core that answers the details of two.
Store& busy_store(ViewState& view_state) {
  test_support::ScriptedCore& core = view_state.core();
  core.ok(
      "GET /v1/activity/jobs/j-41",
      api::Json{{"job_id", "j-41"},
                {"status", "running"},
                {"summary", "cargo test --workspace"},
                {"client", "claude-code"},
                {"purpose", "test"},
                {"cwd", "/Users/me/halvane-app"},
                {"source", "cargo test --workspace -- --test-threads=4"},
                {"stdout_tail",
                 "   Compiling halvane v0.0.55\n    Finished test [unoptimized] in 41.2s\n"
                 "     Running unittests src/lib.rs\nrunning 212 tests\ntest api::decode ... ok"},
                {"stderr_tail", "warning: unused variable `token`"}}
          .dump());
  core.ok("GET /v1/activity/jobs/j-37",
          api::Json{{"job_id", "j-37"},
                    {"status", "stop_requested"},
                    {"summary", "python3 scripts/migrate.py"},
                    {"client", "claude-code"},
                    {"cwd", "/Users/me/halvane-app"},
                    {"source", "python3 scripts/migrate.py --all"},
                    {"stdout_tail", "migrating 12 tables\n  users ... done"}}
              .dump());
  // The Store's own reads: only the job list answers.
  auto link = std::make_shared<test_support::FakeCoreLink>();
  link->set_jobs(api::Jobs{{
      job("j-41", "running", "cargo test --workspace", "run_shell", "halvane-app", 95, {}),
      job("j-40", "queued", "npm run build", "run_shell", "website", 5, {}),
      job("j-39", "completed", "npm run build", "run_shell", "website", 1500, 0),
      job("j-38", "failed", std::nullopt, "run_script", "halvane-app", 4000, -1),
      job("j-37", "stop_requested", "python3 scripts/migrate.py", "run_script", "halvane-app", 9000,
          {}),
  }});
  return view_state.add_live_store(link);
}

// Runs the requests of the shared runtime until `done`.
void run_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    screenshot_runtime().executor().run_all();
    QApplication::processEvents();
  }
  QApplication::processEvents();
}

std::unique_ptr<QWidget> build_jobs() {
  auto view_state = std::make_unique<ViewState>();
  auto frame = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(frame.get());
  layout->setContentsMargins(28, 24, 28, 24);
  layout->setSpacing(32);
  for (const bool reachable : {true, false}) {
    Store& s = reachable ? busy_store(*view_state) : view_state->add_store();
    s.refresh_jobs();
    run_until([&] { return s.state().jobs.has_value(); });
    auto* panel = new JobsPanel(s);
    layout->addWidget(panel);
    if (reachable) {
      panel->select_job("j-41");
      run_until([&] { return panel->state().detail.has_value(); });
    }
  }
  layout->addStretch(1);
  return held(std::move(view_state), std::move(frame));
}

// As the page host scrolls it: the list fills the window, and choosing its last job brings the
// detail into sight.
std::unique_ptr<QWidget> build_chosen() {
  auto view_state = std::make_unique<ViewState>();
  auto frame = std::make_unique<QWidget>();
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(28, 24, 28, 24);
  Store& s = busy_store(*view_state);
  s.refresh_jobs();
  run_until([&] { return s.state().jobs.has_value(); });
  auto* panel = new JobsPanel(s);
  layout->addWidget(panel);
  scroll->setWidget(column);
  (new QVBoxLayout(frame.get()))->addWidget(scroll);
  frame->layout()->setContentsMargins(0, 0, 0, 0);
  // Once the window shows the list, as a click on the row.
  QTimer::singleShot(0, panel, [panel] {
    panel->toggle_job("j-37");
    run_until([panel] { return panel->state().detail.has_value(); });
    test_support::process_ui_events();
  });
  return held(std::move(view_state), std::move(frame));
}

[[maybe_unused]] const bool kRegistered =
    register_screenshot_view("jobs", {[] { return build_jobs(); }, {1200, 1000}}) &&
    register_screenshot_view("jobs-chosen",
                             {[] { return build_chosen(); }, {1000, 520}, "job-detail"});

}  // namespace
}  // namespace jobs_view
