// The settings page on its general tab, from a scripted core: computer control at "操作" with
// the accessibility permission missing, and a recent message of the background service. Wide,
// the level cards sit in one row; narrow, in two.
#include <QApplication>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <memory>

#include "api/json.hpp"
#include "platform/privacy.hpp"
#include "screenshot_runtime.hpp"
#include "ui/pages/settings/settings.hpp"
#include "view_registry.hpp"
#include "view_state.hpp"

namespace general_views {
namespace {

using api::Json;

// All three replies are in place before build_general_tab creates the Store. The memory reply has
// both cases of a file: the global one with content, the shared and local ones null.
void script(test_support::ScriptedCore& core) {
  core.ok("GET /v1/policy", Json{{"allow_commands", true}}.dump());
  core.ok("GET /v1/computer", Json{{"level", 2}}.dump());
  const Json file{{"path", "/Users/lin/.halvane/MEMORY.md"},
                  {"exists", true},
                  {"revision", "r3"},
                  {"chars", 46},
                  {"bytes", 118},
                  {"content", "# 偏好\n- 回答用中文\n- 提交前先跑测试\n"}};
  core.ok("POST /v1/memory", Json{{"enabled", true},
                                  {"auto_inject", true},
                                  {"max_bytes", 8192},
                                  {"templates", {{"project", ""}, {"local", ""}, {"global", ""}}},
                                  {"global", file},
                                  {"shared", nullptr},
                                  {"local", nullptr}}
                                 .dump());
}

std::unique_ptr<QWidget> build_general_tab() {
  auto view_state = std::make_unique<ViewState>();
  script(view_state->core());
  const auto privacy = platform::privacy_state_path();
  // ofstream does not create directories, so the parent has to exist first; if it already does,
  // this call does nothing.
  std::filesystem::create_directories(privacy.parent_path());
  // Only screen recording is listed, which leaves accessibility out. The temporary stream closes
  // at the end of the statement, so the content is on file before the page is built. Opening
  // truncates, so the second view writes the same file again and does not add to it.
  std::ofstream(privacy) << "screen_recording\n";
  halvane::ui::state::Store& store = view_state->add_store();
  api::Status status;
  status.runtime = "ready";
  status.tunnel = "online";
  status.logged_in = true;
  status.device_registered = true;
  status.server_state = "running";
  // The runner state and the message below tell one story: the service stopped and waits before
  // its restart.
  status.runner_state = "backoff";
  status.last_message = "命令服务意外退出，3 秒后重启";
  store.apply_status(status);
  store.open_settings(halvane::ui::state::SettingsTab::General);
  auto frame = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(frame.get());
  layout->setContentsMargins(28, 24, 28, 24);
  layout->addWidget(new halvane::ui::pages::settings::Settings(store, frame.get()));
  frame->show();
  // Several rounds, because a reply handled by Qt may queue a further request for the executor.
  for (int i = 0; i < 4; ++i) {
    screenshot_runtime().executor().run_all();
    QApplication::processEvents();
  }
  return held(std::move(view_state), std::move(frame));
}

// Two separate constants, so neither registration depends on the other's result. The narrow view
// is 100 taller, as its level cards need a second row.
[[maybe_unused]] const bool kWide = register_screenshot_view(
    "settings-general", {[] { return build_general_tab(); }, {1000, 1700}});
[[maybe_unused]] const bool kNarrow = register_screenshot_view(
    "settings-general-narrow", {[] { return build_general_tab(); }, {860, 1800}});

}  // namespace
}  // namespace general_views
