// The projects page from a scripted core: a list with every kind of state pill and one name
// being edited; and the page of a computer without projects.
#include <QApplication>
#include <QVBoxLayout>
#include <memory>

#include "api/json.hpp"
#include "screenshot_runtime.hpp"
#include "ui/pages/projects/projects.hpp"
#include "view_registry.hpp"
#include "view_state.hpp"

namespace projects_view {
namespace {

using halvane::ui::pages::projects::Projects;

api::Json project(const char* id, const char* name, const char* path, bool enabled, bool connected,
                  int jobs) {
  return {{"id", id},           {"name", name},       {"path", path}, {"connected", connected},
          {"enabled", enabled}, {"active_jobs", jobs}};
}

std::unique_ptr<QWidget> build_projects(bool empty) {
  auto view_state = std::make_unique<ViewState>();
  api::Json list = api::Json::array();
  if (!empty) {
    list = {project("p1", "halvane-app", "/Users/me/code/halvane-app", true, true, 2),
            project("p2", "website", "/Users/me/code/website", true, true, 0),
            project("p3", "legacy-api", "/Users/me/archive/legacy-api", false, true, 0),
            project("p4", "notes", "/Volumes/USB/notes", true, false, 0),
            project("p5", "infra", "\\\\?\\C:\\work\\infra", true, true, 1)};
  }
  view_state->core().ok("GET /v1/projects", api::Json{{"projects", list}}.dump());

  auto frame = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(frame.get());
  layout->setContentsMargins(28, 24, 28, 24);
  auto* page = new Projects(view_state->add_store());
  layout->addWidget(page);
  screenshot_runtime().executor().run_all();
  QApplication::processEvents();
  if (!empty) page->start_rename(page->projects()->at(1));
  QApplication::processEvents();
  return held(std::move(view_state), std::move(frame));
}

[[maybe_unused]] const bool kRegistered =
    register_screenshot_view("projects", {[] { return build_projects(false); }, {1040, 640}}) &&
    register_screenshot_view("projects-empty", {[] { return build_projects(true); }, {1040, 480}});

}  // namespace
}  // namespace projects_view
