// The settings page on its about tab, from a scripted core: a newer version on offer with its
// notes, a core of another version than the interface, and the core's start-up states.
#include <QApplication>
#include <QVBoxLayout>
#include <memory>

#include "api/json.hpp"
#include "screenshot_runtime.hpp"
#include "support/fake_store_links.hpp"
#include "ui/pages/settings/settings.hpp"
#include "view_registry.hpp"
#include "view_state.hpp"

namespace about_views {
namespace {

using api::Json;

// The reply is filed under method and path, so the key has to match the request letter for letter.
// The scripted core version, 0.0.54, is older than the 0.0.56 that the update offer in
// build_about_tab names.
void script(test_support::ScriptedCore& core) {
  core.ok("GET /v1/diagnostics",
          Json{{"core_version", "0.0.54"},
               {"lumaport_version", "lumaport 1.4.2 (commit 3f9a2c1e8b7d)"},
               {"os", "macos"},
               {"arch", "arm64"},
               {"gateway_url", "https://gw.halvane.app"},
               {"data_dir", "/Users/lin/Library/Application Support/app.halvane.Halvane"},
               {"logs_dir", "/Users/lin/Library/Application Support/app.halvane.Halvane/logs"},
               {"local_api_listen", "127.0.0.1:7616"},
               {"lumaport_listen", "127.0.0.1:7617"},
               {"startup",
                {{"data_dir", "ok"},
                 {"migration", "none"},
                 {"engine_port", 7617},
                 {"login_store", "signed_in"},
                 {"device_credentials", "present"},
                 {"checks", Json::array({"disk", "keychain"})}}}}
              .dump());
}

// The order matters: the core is scripted before a Store exists, and the offer and the chosen tab
// are set before Settings is built on that Store.
std::unique_ptr<QWidget> build_about_tab() {
  auto view_state = std::make_unique<ViewState>();
  script(view_state->core());
  halvane::ui::state::Store& store = view_state->add_store();
  store.take_update_offer(test_support::FakeUpdateLink::offer(
      "0.0.56", "修复了唤醒后偶尔连不上的问题；诊断包里加入了启动记录。"));
  store.open_settings(halvane::ui::state::SettingsTab::About);
  auto frame = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(frame.get());
  layout->setContentsMargins(28, 24, 28, 24);
  layout->addWidget(new halvane::ui::pages::settings::Settings(store, frame.get()));
  frame->show();
  // Each round runs the queued requests and then lets Qt deliver what they posted. Handling a
  // reply can queue more work, so a single round may not be enough.
  for (int i = 0; i < 4; ++i) {
    screenshot_runtime().executor().run_all();
    QApplication::processEvents();
  }
  // The page works on a Store that view_state handed out by reference, so the two are passed on
  // together.
  return held(std::move(view_state), std::move(frame));
}

// Nothing reads this constant; its initialiser is there for the registration, which runs during
// static initialisation. No widget can be made before QApplication exists, so a builder is passed
// here.
[[maybe_unused]] const bool kRegistered =
    register_screenshot_view("settings-about", {[] { return build_about_tab(); }, {1000, 1400}});

}  // namespace
}  // namespace about_views
