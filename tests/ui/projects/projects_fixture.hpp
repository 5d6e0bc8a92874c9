/*
 * Shows the projects page in a window against scripted replies, with helpers that build the data
 * and read the widgets back. The constructor sets up Store, theme and window; a test then scripts
 * the list with serve() and calls open(), after which rows and labels are looked up by object
 * name. The same api::Project values go into the reply and into the expectations, so what was
 * served can be compared with what arrived.
 */
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "api/json.hpp"
#include "api/projects.hpp"
#include "support/fixture_home.hpp"
#include "support/path_answers.hpp"
#include "support/scripted_core.hpp"
#include "support/ui_driver.hpp"
#include "ui/pages/projects/projects.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/style/pal.hpp"
#include "ui/style/theme.hpp"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace projects_test {

using halvane::ui::pages::projects::Projects;
using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;
using halvane::ui::state::ToastKind;

inline api::Project project(std::string id, std::string name, std::string path, bool enabled = true,
                            bool connected = true, std::int64_t active_jobs = 0) {
  // The struct takes connected before enabled, the reverse of the parameters: project("b", "b",
  // "/b", false, true) is disabled and connected.
  return {std::move(id), std::move(name), std::move(path), connected, enabled, active_jobs};
}

// `n` projects "p0".., named "app-0".., in /work.
inline std::vector<api::Project> numbered(std::size_t n, const std::string& name = "app") {
  std::vector<api::Project> out;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string tag = name + "-" + std::to_string(i);
    // The id ignores `name`, so numbered(21) joined with numbered(4, "web") holds p0 to p3 twice.
    out.push_back(project("p" + std::to_string(i), tag, "/work/" + tag));
  }
  return out;
}

inline std::string list_json(const std::vector<api::Project>& projects) {
  // Made an array up front, so that no projects still gives [] in the reply.
  api::Json list = api::Json::array();
  for (const auto& p : projects) {
    list.push_back({{"id", p.id},
                    {"name", p.name},
                    {"path", p.path},
                    {"connected", p.connected},
                    {"enabled", p.enabled},
                    {"active_jobs", p.active_jobs}});
  }
  return api::Json{{"count", projects.size()}, {"projects", list}, {"truncated", false}}.dump();
}

// A Store without a core of its own, installed for toasts and prompts; a scripted local API;
// answers for the folder picker; background work that runs when the test says.
class ProjectsFixture : public ::testing::Test, protected test_support::UiDriver {
 protected:
  ProjectsFixture() {
    // The Store goes in first, because store() on the next line reads it from the handle.
    StoreHandle::install(
        std::make_unique<Store>(halvane::ui::state::PrefsFile(home_.path() / "desktop-ui.json")));
    watch(store());
    style::install_pal(style::Pal::light());
    style::apply_theme_tokens(&window_, style::Pal::light());
    window_.resize(1100, 900);
  }
  ~ProjectsFixture() override {
    // The window owns the page but is destroyed after this body, when the Store is already gone,
    // so the page is deleted here. If a test has deleted it, the QPointer is null and this does
    // nothing.
    delete page_.data();
    StoreHandle::reset();
  }

  Store& store() { return StoreHandle::get(); }

  void serve(const std::vector<api::Project>& projects) {
    core_.ok("GET /v1/projects", list_json(projects));
  }
  // Opens the page and lets its first load answer.
  Projects* open() {
    // The list reply must be scripted before this, as the page loads on opening.
    page_ = new Projects(store(), &window_);
    page_->resize(window_.size());
    window_.show();
    page_->show();
    settle();
    return page_;
  }

  QWidget* row(int n) const { return find(QStringLiteral("proj-%1").arg(n)); }
  template <class T = QWidget>
  T* in_row(int n, const QString& id) const {
    QWidget* r = row(n);
    return r ? r->findChild<T*>(id) : nullptr;
  }
  QString label(const QString& id) const {
    auto* l = find<QLabel>(id);
    return l ? l->text() : QString();
  }
  // The names of the rows shown, top to bottom.
  std::vector<std::string> shown_names() const {
    std::vector<std::string> out;
    for (int n = 0; QWidget* r = row(n); ++n) {
      // The first hidden row ends the list, just as a missing one does.
      if (!r->isVisibleTo(page_)) break;
      out.push_back(r->findChild<QLabel*>("proj-name")->text().toStdString());
    }
    return out;
  }
  std::vector<std::string> bodies(const std::string& route) const {
    std::vector<std::string> out;
    // A request sent without a body counts as an empty string, so the result has one entry per
    // request.
    for (const auto& sent : core_.sent_to(route)) out.push_back(sent.body.value_or(""));
    return out;
  }

  test_support::FixtureHome home_;
  test_support::ScriptedCore core_;
  test_support::PathAnswers picker_;
  QWidget window_;
  QPointer<Projects> page_;
};

}  // namespace projects_test
