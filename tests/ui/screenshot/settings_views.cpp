// The settings page on its device tab, from a scripted core: an address that expires, an
// allow-list being edited, two computers, and an access log with refusals of the allow-list.
#include <QApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <memory>

#include "api/json.hpp"
#include "screenshot_runtime.hpp"
#include "ui/pages/settings/access_log_card.hpp"
#include "ui/pages/settings/settings.hpp"
#include "view_registry.hpp"
#include "view_state.hpp"

namespace settings_views {
namespace {

using api::Json;

// The runtime's clock stands still at 2023-11-14T22:13:20Z.
Json access(int id, const char* at, const char* ip, const char* tool, int status,
            const char* denied = nullptr) {
  // A non-null `denied` switches three fields at once: the client becomes curl, the tool becomes
  // null and the refusal code is filled in. Row 48 below passes "" as its tool, and that text is
  // dropped. Row 44 has status 503 but no code, so it keeps its tool and counts as a failed call,
  // not a refusal.
  return {{"id", id},
          {"at", at},
          {"ip", ip},
          {"client", denied ? Json("curl/8.4") : Json("claude-code")},
          {"http_method", "POST"},
          {"rpc_method", "tools/call"},
          {"tool", denied ? Json(nullptr) : Json(tool)},
          {"status", status},
          {"denied", denied ? Json(denied) : Json(nullptr)},
          {"duration_ms", 40}};
}

// The answers have to agree with each other and with the frozen clock, so a change to one usually
// means a change to another. build_device_tab calls this before it makes the store and the page,
// so that the answers are in place for their first requests.
void script(test_support::ScriptedCore& core) {
  core.ok("GET /v1/device",
          Json{{"device_id", "d1"},
               {"mcp_url", "https://mcp.halvane.dev/d/dev_3f9a/hlv_cap_9c1e55aa0b7d/mcp"},
               {"address_scope", "account"},
               {"account_address_supported", true}}
              .dump());
  // d1 repeats the device_id given above and is marked as this device. d2 covers the other cases:
  // offline with a last-seen time, and an announced but empty project list.
  core.ok("GET /v1/devices",
          Json::array({{{"id", "d1"},
                        {"name", "Lin 的 MacBook Pro"},
                        {"online", true},
                        {"created_at", "2023-10-01T08:00:00Z"},
                        {"this_device", true},
                        {"client_os", "macos"},
                        {"projects_announced", true},
                        {"projects", Json::array({{{"id", "p1"}, {"name", "halvane-app"}}})}},
                       {{"id", "d2"},
                        {"name", "DESKTOP-7H2K9QD"},
                        {"online", false},
                        {"last_seen_at", "2023-11-13T09:30:00Z"},
                        {"created_at", "2023-09-12T08:00:00Z"},
                        {"client_os", "windows"},
                        {"projects_announced", true},
                        {"projects", Json::array()}}})
              .dump());
  core.ok("GET /v1/device/policy", Json{{"ip_allowlist", Json::array({"203.0.113.7"})},
                                        {"capability_ttl_days", 30},
                                        {"capability_expires_at", "2023-12-14T22:13:20Z"}}
                                       .dump());
  // Newest first, with falling ids; the top row is 90 seconds before the clock's time. Row 43 is
  // refused for its rate although its address is allowed, so both kinds of refusal appear.
  Json items = Json::array(
      {access(48, "2023-11-14T22:11:50Z", "198.51.100.23", "", 403, "ip_not_allowed"),
       access(47, "2023-11-14T22:05:02Z", "203.0.113.7", "read_file", 200),
       access(46, "2023-11-14T21:58:40Z", "203.0.113.7", "run_command", 200),
       access(45, "2023-11-14T21:40:13Z", "198.51.100.23", "", 403, "ip_not_allowed"),
       access(44, "2023-11-14T20:12:00Z", "203.0.113.7", "search", 503),
       access(43, "2023-11-14T19:00:00Z", "203.0.113.7", "edit_file", 429, "rate_limited")});
  core.ok("GET /v1/device/access-log",
          Json{{"items", items},
               {"next_before", 43},
               {"known_ips", Json::array({{{"ip", "203.0.113.7"},
                                           {"first_seen", "2023-11-01T10:00:00Z"},
                                           {"last_seen", "2023-11-14T22:05:02Z"},
                                           {"hits", 212}},
                                          {{"ip", "198.51.100.23"},
                                           {"first_seen", "2023-11-14T21:40:13Z"},
                                           {"last_seen", "2023-11-14T22:11:50Z"},
                                           {"hits", 2}}})},
               {"last_24h", {{"requests", 37}, {"denied", 3}}},
               {"retention_days", 30}}
              .dump());
}

// The store lives in the ViewState, and moving the unique_ptr leaves that object where it is, so
// the reference the page was given stays valid when both go to held().
std::unique_ptr<QWidget> build_device_tab() {
  auto view_state = std::make_unique<ViewState>();
  script(view_state->core());
  halvane::ui::state::Store& store = view_state->add_store();
  api::Status status;
  status.runtime = "ready";
  status.tunnel = "online";
  status.logged_in = true;
  status.device_registered = true;
  store.apply_status(status);
  // The tab is chosen in the store before the page exists, so the page is built with it already
  // selected.
  store.open_settings(halvane::ui::state::SettingsTab::Device);
  auto frame = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(frame.get());
  layout->setContentsMargins(28, 24, 28, 24);
  auto* page = new halvane::ui::pages::settings::Settings(store, frame.get());
  layout->addWidget(page);
  frame->show();
  // Executor tasks and Qt events can queue work for each other, so they run in turn; a single
  // round could leave a follow-up undone.
  for (int i = 0; i < 4; ++i) {
    screenshot_runtime().executor().run_all();
    QApplication::processEvents();
  }
  // The edit comes after the rounds above, so that the loaded policy does not replace it. The text
  // differs from the saved list by a range that covers the refused 198.51.100.23.
  auto* allowlist = page->findChild<QPlainTextEdit*>("ac-allowlist");
  allowlist->setPlainText("203.0.113.7\n198.51.100.0/24");
  page->findChild<halvane::ui::pages::settings::AccessLogCard*>()->toggle_ips();
  QApplication::processEvents();
  return held(std::move(view_state), std::move(frame));
}

// The initializer runs before main and puts the view in the registry. The name must match the key
// in placed_views(), where this view is a page.
[[maybe_unused]] const bool kRegistered =
    register_screenshot_view("settings-device", {[] { return build_device_tab(); }, {1000, 1900}});

}  // namespace
}  // namespace settings_views
