// The home page of a busy, online computer, from a scripted core.
#include <QApplication>
#include <QVBoxLayout>
#include <chrono>
#include <thread>

#include "screenshot_runtime.hpp"
#include "ui/pages/home/home.hpp"
#include "view_registry.hpp"
#include "view_state.hpp"

namespace home_view {
namespace {

using namespace std::chrono_literals;

// Defined ahead of kRegistered and so initialised before it; busy_store puts it into the device
// reply when a view is built.
const std::string kAddress = "https://mcp.halvane.dev/d/dev_3f9a/hlv_cap_9c1e55aa0b7d/mcp";

// The runtime's clock stands still; the page measures every time against it.
std::int64_t now_ms() { return screenshot_runtime().clock().wall_ms(); }

// The revision repeats the id, so the newest call, id 8, matches the page revision in
// poll_activity_calls. The age is in milliseconds: 40'000 puts a call 40 seconds back.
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
  return c;
}

// Mind the units: the start is given and stored in seconds, the duration in milliseconds. Job j-40
// began 1500 seconds, or 25 minutes, ago and ran for 48 seconds. Converting to double before the
// division keeps the fraction of a second.
api::ActivityJob job(std::string id, std::string status, std::optional<std::string> summary,
                     std::string kind, double started_ago_s, std::optional<double> duration_ms) {
  api::ActivityJob j;
  j.job_id = std::move(id);
  j.status = std::move(status);
  j.summary = std::move(summary);
  j.kind = std::move(kind);
  j.project = "halvane-app";
  j.started_at = double(now_ms()) / 1000 - started_ago_s;
  j.duration_ms = duration_ms;
  return j;
}

// The Store's own reads: a busy computer, online or with its connection stopped (then with both
// callouts of the page).
class BusyCoreLink final : public halvane::ui::state::CoreLink {
 public:
  // The flag is set here and not changed afterwards, so every status read gives the same answer.
  explicit BusyCoreLink(bool stopped) : stopped_(stopped) {}

  std::expected<api::Status, api::ApiError> get_status() override {
    api::Status s;
    s.runtime = "ready";
    s.tunnel = stopped_ ? "stopped" : "online";
    s.logged_in = true;
    s.device_registered = true;
    s.server_state = s.runner_state = "running";
    // The failed registration and the notice come together, one for each callout. The server and
    // runner stay "running" in both cases; only the tunnel differs.
    if (stopped_) {
      s.bind.state = "failed";
      s.bind.message = "这台电脑的注册已失效，请重新连接。";
      s.notice = api::Notice{3, "address_changed", "MCP 地址已更换，请把新地址填到 AI 助手里。", 0};
    }
    return s;
  }
  std::expected<api::Jobs, api::ApiError> list_jobs() override {
    // One job for each outcome. The running one has no duration yet, and the failed one has no
    // summary, so the page must show it without that text.
    return api::Jobs{{job("j-41", "running", "cargo test --workspace", "test", 95, std::nullopt),
                      job("j-40", "completed", "npm run build", "build", 1500, 48'000),
                      job("j-39", "failed", std::nullopt, "build", 4000, 12'000)}};
  }
  // Refused on purpose of the scene: the wait in build_home does not ask for an account, so this
  // error does not hold it up.
  std::expected<api::Account, api::ApiError> get_account() override { return unavailable(); }
  std::expected<api::ProjectList, api::ApiError> list_projects() override {
    api::ProjectList list;
    // The ids are the ones the calls below name as their project, so calls can be matched to
    // projects. The jobs carry the name halvane-app and not the id.
    list.projects = {{"p-app", "halvane-app", "/Users/me/halvane-app", true, true, 1},
                     {"p-web", "website", "/Users/me/website", true, true, 0}};
    return list;
  }
  std::expected<api::PublicConfig, api::ApiError> get_public_config() override {
    return unavailable();
  }
  std::expected<api::Json, api::ApiError> ack_notice(std::string_view) override {
    return api::Json::object();
  }
  std::expected<api::BindReply, api::ApiError> bind_device() override { return unavailable(); }
  std::expected<api::Json, api::ApiError> clear_calls() override { return api::Json::object(); }
  std::expected<api::CallPage, api::ApiError> poll_activity_calls(std::uint64_t after,
                                                                  std::optional<std::uint64_t>,
                                                                  std::uint32_t) override {
    api::CallPage page;
    page.epoch = 1;
    page.rev = 8;
    // Only a poll from 0 gets the seven calls. A later one gets the same epoch and revision with
    // no events, so repeated ticks do not add the calls again.
    if (after != 0) return page;
    page.reset = true;
    // Has to agree with the events: call 8 is the only one in the "running" state.
    page.running = 1;
    page.events = {
        call(8, 2'000, "shell", "run_shell", "cargo test --workspace", "running", "p-app",
             std::nullopt),
        call(7, 40'000, "edit", "edit_file", "src/ui/pages/home.cpp", "ok", "p-app", 38),
        call(6, 95'000, "search", "search_code", "UrlBox", "ok", "p-web", 212),
        call(5, 180'000, "shell", "run_shell", "npm run lint", "error", "p-web", 3'400),
        call(4, 400'000, "read", "read_file", "README.md", "ok", "p-app", 12),
        call(3, 900'000, "git", "git_status", "", "ok", "p-app", 95),
        call(2, 1'800'000, "mcp", "browser_open", "https://halvane.app", "ok", "p-web", 1'250)};
    return page;
  }

 private:
  bool stopped_;

  // std::unexpected holds only the error and converts to an expected of another value type, so
  // this one helper serves reads of accounts, settings and bind replies alike.
  static std::unexpected<api::ApiError> unavailable() {
    return std::unexpected(
        api::ApiError::make(api::kCodeCoreUnavailable, api::kMessageUnreachable));
  }
};

class NoHost final : public halvane::ui::state::HostLink {
 public:
  // Drops the message and reports success, so the Store sees a host that accepts whatever it
  // sends.
  bool send(std::string_view) override { return true; }
};

// A Store reading a busy computer, on a core that answers the page's own reads.
halvane::ui::state::Store& busy_store(ViewState& view_state, bool stopped) {
  // The page's own requests for the address and the command policy go to the scripted core; the
  // Store's reads go to BusyCoreLink. A change to the scene may need both.
  view_state.core().ok("GET /v1/device", api::Json{{"mcp_url", kAddress}}.dump());
  view_state.core().ok("GET /v1/policy", R"({"allow_commands":true})");
  // The pause really sleeps, unlike the runtime's scheduler, which moves only when told to. The
  // updater is borrowed from the offline links, as this scene has no update to show.
  return view_state.add_store(halvane::ui::state::StoreLinks{
      std::make_shared<BusyCoreLink>(stopped), std::make_shared<NoHost>(),
      [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); },
      halvane::ui::state::offline_store_links().updater});
}

// The page with the margins that the window's page host gives it.
std::unique_ptr<QWidget> build_home(bool stopped) {
  auto view_state = std::make_unique<ViewState>();
  halvane::ui::state::Store& store = busy_store(*view_state, stopped);
  auto frame = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(frame.get());
  layout->setContentsMargins(28, 24, 28, 24);
  auto* page = new halvane::ui::pages::Home(store);
  layout->addWidget(page);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  // A reference and not a copy, because the loop below has to see the state change as replies
  // arrive.
  const auto& s = store.state();
  // Waits for four parts of the Store's state and two of the page's own reads. After 5 s it stops
  // waiting and goes on with what has loaded.
  while (std::chrono::steady_clock::now() < deadline &&
         !(s.status && s.jobs && s.projects && s.activity_loaded && page->url_box() &&
           page->allow_commands())) {
    // The Store's tick and the page's requests run when the shared runtime is told to.
    screenshot_runtime().scheduler().advance(1s);
    screenshot_runtime().executor().run_all();
    QApplication::processEvents();
    // Gives way for 10 ms of real time in each round, so the wait does not spin.
    std::this_thread::sleep_for(10ms);
  }
  // Handles events still pending after the last round, or after a loop that did not run at all.
  QApplication::processEvents();
  return held(std::move(view_state), std::move(frame));
}

// The stopped view is 100 taller, which leaves room for its two callouts.
[[maybe_unused]] const bool kRegistered =
    register_screenshot_view("home", {[] { return build_home(false); }, {960, 900}}) &&
    register_screenshot_view("home-stopped", {[] { return build_home(true); }, {960, 1000}});

}  // namespace
}  // namespace home_view
