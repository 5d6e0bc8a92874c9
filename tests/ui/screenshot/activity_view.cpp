// The activity page with calls of every kind in three time groups and one open row; the page
// of a computer whose assistants have not called anything yet; and a second page of 60 calls,
// paused by paging, with the pointer over the jobs tab.
#include <QApplication>
#include <QEnterEvent>
#include <QVBoxLayout>
#include <memory>

#include "screenshot_runtime.hpp"
#include "ui/pages/activity/activity.hpp"
#include "view_registry.hpp"
#include "view_state.hpp"

namespace activity_view {
namespace {

using halvane::ui::pages::activity::Activity;
using halvane::ui::state::Store;

// Ages of calls are subtracted from the runtime's clock and not from the system's, so they fit
// what a page measures against that same clock.
std::int64_t now_ms() { return screenshot_runtime().clock().wall_ms(); }

// The age is turned into a timestamp: 240'000 gives a call four minutes before now. The revision
// equals the id, so the highest id is also the newest revision, which store_with relies on for its
// page. A call without a duration passes nullopt, as the running and background ones do.
api::CallEvent call(std::uint64_t id, std::int64_t ago_ms, std::string kind, std::string tool,
                    std::string summary, std::string state, std::string project,
                    std::optional<std::int64_t> duration_ms) {
  api::CallEvent c;
  c.id = id;
  c.rev = id;
  c.ts_ms = now_ms() - ago_ms;
  c.kind = std::move(kind);
  c.tool = std::move(tool);
  c.summary = std::move(summary);
  c.state = std::move(state);
  c.project = std::move(project);
  c.duration_ms = duration_ms;
  c.client = "claude";
  c.session = "3";
  c.args = "{}";
  return c;
}

// Newest first: ids fall from 12 to 4 while ages rise from 1.5 seconds to two hours.
// build_activity depends on id 9 being the failed lint call.
std::vector<api::CallEvent> busy_calls() {
  api::CallEvent test = call(12, 1'500, "shell", "run_shell", "cargo test --workspace", "running",
                             "p-app", std::nullopt);
  test.args = R"({"command":"cargo test --workspace","cwd":"/Users/me/halvane-app"})";
  api::CallEvent lint =
      call(9, 240'000, "shell", "run_shell", "npm run lint", "error", "p-web", 3'400);
  // This is the row that gets opened, so it alone carries output, an exit code and a message along
  // with its arguments.
  lint.args = R"({"command":"npm run lint","cwd":"/Users/me/website","timeout_secs":120})";
  lint.exit_code = 1;
  lint.stderr_text =
      "src/app.ts:14:7  error  'token' is assigned a value but never used\n✖ 1 problem";
  lint.stdout_text = "> website@1.0.0 lint\n> eslint src";
  lint.message = "命令以退出码 1 结束";
  api::CallEvent build = call(4, 7'200'000, "build", "run_process", "make release", "background",
                              "p-app", std::nullopt);
  build.job_id = "job-3";
  build.message = "已转到后台继续执行";
  return {
      test,
      call(11, 20'000, "edit", "edit_file", "src/ui/pages/activity/activity.cpp", "ok", "p-app",
           38),
      call(10, 50'000, "search", "search_code", "render_call_row", "ok", "p-app", 212),
      lint,
      call(8, 900'000, "read", "read_file", "README.md", "ok", "p-web", 12),
      call(7, 1'500'000, "git", "git_status", "git status --short", "ok", "p-app", 95),
      call(6, 2'400'000, "mcp", "browser_open", "https://halvane.app", "partial", "p-web", 1'250),
      call(5, 3'000'000, "script", "run_script", "python3 scripts/migrate.py", "aborted", "p-app",
           8'000),
      build};
}

// A Store that has read one page of calls, up to revision `rev`.
Store& store_with(ViewState& view_state, std::uint64_t rev, std::vector<api::CallEvent> events) {
  Store& store = view_state.add_store();
  // rev has to be the highest revision among the events, 12 for busy_calls and 60 for sixty_calls.
  // The empty page passes 12 as well, with no events to go with it. reset marks the page as a
  // fresh start and not an addition to earlier calls.
  api::CallPage page;
  page.epoch = 1;
  page.rev = rev;
  page.reset = true;
  page.events = std::move(events);
  store.apply_call_page(std::move(page));
  return store;
}

std::unique_ptr<QWidget> build_activity(bool empty) {
  auto view_state = std::make_unique<ViewState>();
  auto frame = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(frame.get());
  layout->setContentsMargins(28, 24, 28, 24);
  auto* page = new Activity(
      store_with(*view_state, 12, empty ? std::vector<api::CallEvent>{} : busy_calls()));
  layout->addWidget(page);
  // Pending events are handled before the row is opened, so the page has caught up with its data,
  // and once more afterwards so that the opened row is laid out.
  QApplication::processEvents();
  if (!empty) page->toggle_expanded(9);
  QApplication::processEvents();
  return held(std::move(view_state), std::move(frame));
}

std::vector<api::CallEvent> sixty_calls() {
  std::vector<api::CallEvent> calls;
  // id is unsigned, so the loop has to stop at 1: a test for id >= 0 would always hold and the
  // counter would wrap round.
  for (std::uint64_t id = 60; id >= 1; --id) {
    // Ages grow by 30 seconds a call: id 60 is 30 seconds old and id 1 is 30 minutes old. The
    // subtraction is unsigned but stays positive, as id is at most 60. Multiples of 7 fail, which
    // makes eight errors, from 7 to 56.
    calls.push_back(call(id, std::int64_t(61 - id) * 30'000, "shell", "run_shell",
                         "make step-" + std::to_string(id), id % 7 ? "ok" : "error", "p-app", 420));
  }
  return calls;
}

std::unique_ptr<QWidget> build_paged_activity() {
  auto view_state = std::make_unique<ViewState>();
  auto frame = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(frame.get());
  layout->setContentsMargins(28, 24, 28, 24);
  auto* page = new Activity(store_with(*view_state, 60, sixty_calls()));
  layout->addWidget(page);
  QApplication::processEvents();
  // Paging comes after the first round of events, when the page already holds its sixty calls.
  page->set_page(1, 2);
  QApplication::processEvents();
  // No real pointer is involved, so the hover is made by hand. sendEvent delivers before it
  // returns, which lets the event live on the stack; the tab is found by object name and must
  // exist.
  QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
  QApplication::sendEvent(page->findChild<QWidget*>("tab-jobs"), &enter);
  return held(std::move(view_state), std::move(frame));
}

// Joined with &&, so a registration that yields false keeps the later ones from running.
[[maybe_unused]] const bool kRegistered =
    register_screenshot_view("activity", {[] { return build_activity(false); }, {1200, 1100}}) &&
    register_screenshot_view("activity-empty",
                             {[] { return build_activity(true); }, {1200, 640}}) &&
    register_screenshot_view("activity-paged", {build_paged_activity, {1200, 700}});

}  // namespace
}  // namespace activity_view
