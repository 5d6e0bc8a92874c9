// The home page on a live Store against the development core: the counters and lists follow
// what the core reports, and the simulated assistant's calls arrive while the page is open.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTest>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "api/activity.hpp"
#include "api/devices.hpp"
#include "api/projects.hpp"
#include "api/status.hpp"
#include "api/token.hpp"
#include "datadir/guard.hpp"
#include "support/dev_core_ui_test.hpp"
#include "support/fake_store_links.hpp"
#include "support/fixture_home.hpp"
#include "support/private_network.hpp"
#include "support/ui_runtime.hpp"
#include "text/labels.hpp"
#include "ui/pages/home/home.hpp"
#include "ui/parts/call_look.hpp"
#include "ui/runtime.hpp"
#include "ui/state/store.hpp"
#include "ui/state/store_links.hpp"

namespace {

using halvane::ui::pages::Home;
using halvane::ui::state::PrefsFile;
using halvane::ui::state::Store;

class HomeAgainstDevCore : public test_support::DevCoreUiTest {
 protected:
  void TearDown() override {
    home_page_.reset();
    store_.reset();
  }

  // Signed up, this computer registered and online, one project.
  void prepare_account() {
    ASSERT_NO_FATAL_FAILURE(register_this_computer("home@example.com"));
    const auto project = home_.path() / "app";
    std::filesystem::create_directories(project);
    ASSERT_TRUE(api::add_project(project.string()));
  }

  void open_home() {
    store_ = std::make_unique<Store>(PrefsFile(data_dir_ / "desktop-ui.json"),
                                     test_support::without_update_service(
                                         halvane::ui::state::production_store_links(data_dir_)));
    home_page_ = std::make_unique<Home>(*store_);
    home_page_->resize(900, 800);
    home_page_->show();
  }

  QString value(const QString& id) const {
    auto* label = home_page_->findChild<QLabel*>(id + "-value");
    return label ? label->text() : QString();
  }
  int rows(const QString& prefix) const {
    int n = 0;
    for (QWidget* w : home_page_->findChildren<QWidget*>()) {
      n += w->objectName().startsWith(prefix) && w->isVisibleTo(home_page_.get());
    }
    return n;
  }
  // The top row by its place in the list's layout: geometry and visibility of a row that has
  // just been inserted wait for the next turn of the event loop.
  QString first_call_row() const {
    for (QWidget* w : home_page_->findChildren<QWidget*>()) {
      if (!w->objectName().startsWith("call-c-")) continue;
      QLayoutItem* top = w->parentWidget()->layout()->itemAt(0);
      return top && top->widget() ? top->widget()->objectName() : QString();
    }
    return {};
  }

  // The counters as the core's own lists give them.
  struct Counts {
    QString calls, jobs, projects;
    bool operator==(const Counts&) const = default;
  };
  static Counts core_counts() {
    const auto page = api::poll_activity_calls(0, std::nullopt, 0);
    const auto jobs = api::list_jobs();
    const auto projects = api::list_projects();
    if (!page || !jobs || !projects) return {};
    std::size_t visible = 0, live = 0;
    for (const auto& call : page->events) visible += !text::is_automatic_call(call);
    for (const auto& job : jobs->jobs) live += api::job_is_live(job.status);
    return {QString::number(visible), QString::number(live),
            QString::number(projects->projects.size())};
  }
  Counts page_counts() const {
    return {value("stat-calls"), value("stat-jobs"), value("stat-projects")};
  }

  std::unique_ptr<Store> store_;
  std::unique_ptr<Home> home_page_;
};

TEST_F(HomeAgainstDevCore, CountersFollowTheSimulatedAssistantAndMatchTheCore) {
  start({"--simulate"});
  prepare_account();
  open_home();
  ASSERT_TRUE(wait_for([&] { return value("stat-calls").toInt() >= 8; }, std::chrono::seconds(40)))
      << value("stat-calls").toStdString();
  // Rows inserted by the render that set the counter are shown at the next turn of the loop.
  EXPECT_TRUE(wait_for([&] { return rows("call-c-") == 6; }, std::chrono::seconds(10)))
      << rows("call-c-");
  EXPECT_LE(rows("home-job-"), 5);
  EXPECT_EQ(value("stat-projects"), "1");
  EXPECT_NE(home_page_->url_box(), nullptr);

  const QString newest = first_call_row();
  ASSERT_FALSE(newest.isEmpty());
  // Rows of calls that have ended, and hand no work to a job, do not change any more.
  std::map<QString, QPointer<QWidget>> ended;
  for (const api::CallEvent& call : store_->state().events) {
    if (call.state == "running" || call.job_id) continue;
    const QString id = QStringLiteral("call-c-%1").arg(call.id);
    if (auto* row = home_page_->findChild<QWidget*>(id)) ended[id] = row;
  }
  EXPECT_TRUE(wait_for([&] { return first_call_row() != newest; }, std::chrono::seconds(20)))
      << "a new call comes to the top while the page is open";
  for (const auto& [id, row] : ended) {
    if (QWidget* now = home_page_->findChild<QWidget*>(id)) {
      EXPECT_EQ(now, row.data()) << id.toStdString() << " is the same widget";
    }
  }
  EXPECT_TRUE(wait_for([&] { return rows("home-job-") > 0; }, std::chrono::seconds(20)));
  EXPECT_TRUE(wait_for([&] { return rows("call-c-") == 6; }, std::chrono::seconds(10)))
      << rows("call-c-");

  // Without the simulation nothing moves any more, so the page settles on the core's figures.
  start();
  Counts core;
  EXPECT_TRUE(wait_for(
      [&] {
        core = core_counts();
        return !core.calls.isEmpty() && page_counts() == core;
      },
      std::chrono::seconds(30)))
      << "page " << page_counts().calls.toStdString() << "/" << page_counts().jobs.toStdString()
      << "/" << page_counts().projects.toStdString() << ", core " << core.calls.toStdString() << "/"
      << core.jobs.toStdString() << "/" << core.projects.toStdString();
}

TEST_F(HomeAgainstDevCore, PauseAndResumeReachTheCore) {
  start();
  prepare_account();
  open_home();
  ASSERT_TRUE(wait_for(
      [&] {
        const auto& s = store_->state().status;
        return s && s->tunnel == "online";
      },
      std::chrono::seconds(20)));
  home_page_->start_remote_toggle(false);
  EXPECT_TRUE(wait_for(
      [&] {
        const auto& s = store_->state().status;
        return s && s->tunnel == "paused";
      },
      std::chrono::seconds(20)));
  EXPECT_EQ(api::get_status().value().tunnel, "paused");
  home_page_->on_pause_click();
  EXPECT_TRUE(wait_for([&] { return api::get_status().value().tunnel == "online"; },
                       std::chrono::seconds(20)))
      << "a paused computer resumes without a prompt";
}

}  // namespace
