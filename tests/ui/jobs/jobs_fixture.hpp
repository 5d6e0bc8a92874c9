/*
 * Gives the jobs-panel tests a panel, a live Store and the fakes behind them, all under the test's
 * control. The Store reads its job list through link_, while the panel's requests go to core_, so
 * the two sources are scripted separately and may disagree about a job. A test fills the list with
 * list(), scripts detail replies, opens the panel and then moves time with pass(). Requests
 * started by a click or a timer wait until settle() or the executor runs them.
 */
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "api/activity.hpp"
#include "api/json.hpp"
#include "api/request.hpp"
#include "support/fake_store_links.hpp"
#include "support/fixture_home.hpp"
#include "support/live_store.hpp"
#include "support/scripted_core.hpp"
#include "support/ui_driver.hpp"
#include "ui/pages/jobs/jobs_panel.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/style/pal.hpp"
#include "ui/style/theme.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/code_area.hpp"
#include "ui/widgets/elided_label.hpp"

// Lives beside QString in the global namespace, because GoogleTest finds PrintTo by
// argument-dependent lookup.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace jobs_test {

using halvane::ui::pages::jobs::JobsPanel;
using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;
using halvane::ui::state::ToastKind;
using namespace std::chrono_literals;

// The runtime clock's start, in seconds.
constexpr double kNowSecs = 1'700'000'000;

// The start lies 30 s before kNowSecs, matching elapsed_secs; an empty project means a job without
// one.
inline api::ActivityJob job(std::string id, std::string status, std::string project = "app") {
  api::ActivityJob j;
  j.job_id = std::move(id);
  j.status = std::move(status);
  j.project = std::move(project);
  j.summary = "npm test";
  j.kind = "run_shell";
  j.started_at = kNowSecs - 30;
  j.elapsed_secs = 30;
  return j;
}

// `n` jobs "j1".."jn", running.
inline std::vector<api::ActivityJob> running_jobs(int n) {
  std::vector<api::ActivityJob> out;
  for (int i = 1; i <= n; ++i) out.push_back(job("j" + std::to_string(i), "running"));
  return out;
}

inline std::string detail_json(const std::string& id, const std::string& status,
                               api::Json extra = api::Json::object()) {
  api::Json d{{"job_id", id}, {"status", status}};
  // Keys in extra replace those set above and add the rest, so a test may override even the
  // status.
  d.update(extra);
  return d.dump();
}

inline test_support::CoreReply refusal(std::uint16_t status, const std::string& code,
                                       const std::string& message) {
  return api::RawResponse{status,
                          api::Json{{"error", {{"code", code}, {"message", message}}}}.dump()};
}

// A live Store whose own reads a scripted link answers, installed for prompts and toasts; the
// panel's own requests go to a scripted local API; background work runs when the test says.
class JobsFixture : public ::testing::Test, protected test_support::UiDriver {
 protected:
  JobsFixture() {
    // A global flag, cleared so that a value left by an earlier test does not reach this one.
    api::status_refresh_wanted = false;
    // Signed in and registered: the Store keeps its job list while the clock moves on.
    link_->set_status(test_support::settled_status());
    StoreHandle::install(std::make_unique<Store>(
        halvane::ui::state::PrefsFile(home_.path() / "desktop-ui.json"),
        halvane::ui::state::StoreLinks{link_, std::make_shared<test_support::FakeHost>(),
                                       sleeper_->sleeper(),
                                       std::make_shared<test_support::FakeUpdateLink>()}));
    watch(store());
    style::install_pal(style::Pal::light());
    style::apply_theme_tokens(&window_, style::Pal::light());
    window_.resize(1100, 900);
  }
  ~JobsFixture() override {
    // The panel refers to the Store, so it goes first; left to window_, its parent, it would be
    // deleted after the Store was gone.
    delete panel_.data();
    StoreHandle::reset();
    link_->close();
  }

  Store& store() { return StoreHandle::get(); }

  // The Store's job list becomes `jobs`.
  void list(std::vector<api::ActivityJob> jobs) {
    link_->set_jobs(api::Jobs{std::move(jobs)});
    // settle() lets the refresh finish, so the new list is in the Store when this returns.
    store().refresh_jobs();
    settle();
  }

  JobsPanel* open_panel() {
    // window_ owns the panel; panel_ turns null by itself when a test deletes it.
    panel_ = new JobsPanel(store(), &window_);
    panel_->resize(window_.size());
    window_.show();
    panel_->show();
    test_support::process_ui_events();
    return panel_;
  }

  // Lets `by` pass on the runtime's timers; the requests they start wait for settle().
  void pass(std::chrono::milliseconds by) {
    rt_.scheduler().advance(by);
    test_support::process_ui_events();
  }

  std::size_t detail_fetches(const std::string& id) const {
    return core_.sent_to("GET /v1/activity/jobs/" + id).size();
  }

  QString text_of(const QString& id) const {
    QWidget* widget = find(id);
    if (auto* button = qobject_cast<widgets::Button*>(widget)) return button->el().label();
    if (auto* code = qobject_cast<widgets::CodeArea*>(widget)) return code->text_label()->text();
    // Tested before QLabel because an ElidedLabel is one too, and text() could give the shortened
    // line.
    if (auto* elided = qobject_cast<widgets::ElidedLabel*>(widget)) return elided->full_text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    return {};
  }
  bool shown(const QString& id) const {
    QWidget* widget = find(id);
    return widget && widget->isVisible();
  }
  bool stop_live(const QString& id) const {
    // False for a missing button as well as a disabled one.
    auto* button = find<widgets::Button>(id);
    return button && button->el().is_live();
  }
  // Every text under `id`, the full texts of elided lines included.
  QStringList texts_in(const QString& id) const {
    QStringList out;
    QWidget* root = find(id);
    if (!root) return out;
    for (QLabel* label : root->findChildren<QLabel*>()) {
      // Judged relative to root, so text counts as present even if root itself is hidden.
      if (!label->isVisibleTo(root)) continue;
      auto* elided = qobject_cast<widgets::ElidedLabel*>(label);
      out << (elided ? elided->full_text() : label->text());
    }
    return out;
  }

  test_support::FixtureHome home_;
  std::shared_ptr<test_support::FakeCoreLink> link_ =
      std::make_shared<test_support::FakeCoreLink>();
  std::shared_ptr<test_support::FakeSleeper> sleeper_ =
      std::make_shared<test_support::FakeSleeper>();
  test_support::ScriptedCore core_;
  QWidget window_;
  QPointer<JobsPanel> panel_;
};

}  // namespace jobs_test
