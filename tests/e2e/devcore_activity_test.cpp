// The activity feed and jobs against the development core, with and without --simulate.
#include <chrono>
#include <expected>
#include <fstream>
#include <set>
#include <thread>

#include "api/activity.hpp"
#include "api/projects.hpp"
#include "core_session.hpp"
#include "support/scoped_env.hpp"

namespace {

using Clock = std::chrono::steady_clock;

class DevCoreActivity : public e2e::CoreSession {
 protected:
  // Activity a previous run of the core left: two calls, one still running, and a live job.
  void seed_previous_run() {
    std::ofstream(data_dir_ / "devcore-state.json") << R"({"activity":{"epoch":5,"rev":2,
      "calls":[{"id":1,"rev":1,"tool":"read_file","kind":"read","state":"ok"},
               {"id":2,"rev":2,"tool":"run_shell","kind":"shell","state":"running"}],
      "jobs":[{"job_id":"job-1","status":"running","project":"p1","started_at":1.5}]}})";
  }

  // A previous run's state with one enabled project, as `project` describes it.
  void seed_project(api::Json project) {
    const api::Json projects{{"next_id", 1}, {"items", {std::move(project)}}};
    std::ofstream(data_dir_ / "devcore-state.json") << api::Json{{"projects", projects}}.dump();
  }

  // The job list, read through the client as the window reads it, once the simulation has
  // started a job; empty after 30 s without one.
  std::expected<api::Jobs, api::ApiError> first_simulated_jobs() {
    start({"--simulate"});
    std::optional<std::uint64_t> epoch;
    std::uint64_t after = 0;
    for (const auto deadline = Clock::now() + std::chrono::seconds(30); Clock::now() < deadline;) {
      const auto page = api::poll_activity_calls(after, epoch, 5).value();
      after = page.rev;
      epoch = page.epoch;
      auto jobs = api::list_jobs();
      if (!jobs || !jobs->jobs.empty()) return jobs;
    }
    return api::Jobs{};
  }
};

TEST_F(DevCoreActivity, LongPollWaitsForNewsOrItsWait) {
  seed_previous_run();
  start();
  const auto first = api::poll_activity_calls(0, std::nullopt, 0).value();
  EXPECT_TRUE(first.reset);
  EXPECT_EQ(first.epoch, 5u);
  ASSERT_EQ(first.events.size(), 2u);
  EXPECT_EQ(first.events[1].state, "error") << "what ran when the core ended was interrupted";
  EXPECT_EQ(first.running, 0u);

  const auto asked = Clock::now();
  const auto quiet = api::poll_activity_calls(first.rev, first.epoch, 2).value();
  const auto waited = Clock::now() - asked;
  EXPECT_GE(waited, std::chrono::milliseconds(1900));
  EXPECT_LT(waited, std::chrono::seconds(10));
  EXPECT_FALSE(quiet.reset);
  EXPECT_TRUE(quiet.events.empty());
  EXPECT_EQ(quiet.rev, first.rev);

  // An older cursor is answered at once with what came after it.
  const auto behind = api::poll_activity_calls(1, first.epoch, 25).value();
  EXPECT_FALSE(behind.reset);
  ASSERT_EQ(behind.events.size(), 1u);
  EXPECT_EQ(behind.events[0].id, 2u);

  // Another epoch, or a cursor beyond the core's, starts the client afresh.
  EXPECT_TRUE(api::poll_activity_calls(first.rev, 4, 25).value().reset);
  EXPECT_TRUE(api::poll_activity_calls(first.rev + 1, first.epoch, 25).value().reset);

  ASSERT_TRUE(api::clear_calls().has_value());
  const auto cleared = api::poll_activity_calls(first.rev, first.epoch, 25).value();
  EXPECT_TRUE(cleared.reset);
  EXPECT_NE(cleared.epoch, first.epoch);
  EXPECT_TRUE(cleared.events.empty());

  const auto jobs = api::list_jobs().value().jobs;
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].status, "cancelled");
  EXPECT_EQ(api::stop_job("job-1").error().code, "job_finished");
  EXPECT_EQ(api::stop_job("job-9").error().code, "job_not_found");
  EXPECT_EQ(api::get_job_detail("job-9").error().status, 404);
}

TEST_F(DevCoreActivity, LongPollAnswersAsSoonAsACallArrives) {
  // As for a core that the host started with its own command line.
  const test_support::ScopedEnv simulate("HALVANE_DEVCORE_SIMULATE", "1");
  start();
  const auto now = api::poll_activity_calls(0, std::nullopt, 0).value();
  const auto asked = Clock::now();
  const auto next = api::poll_activity_calls(now.rev, now.epoch, 25).value();
  EXPECT_LT(Clock::now() - asked, std::chrono::seconds(10));
  EXPECT_FALSE(next.reset);
  ASSERT_FALSE(next.events.empty());
  for (const auto& event : next.events) EXPECT_GT(event.rev, now.rev);
}

TEST_F(DevCoreActivity, StoppingTheCoreEndsAWaitingLongPoll) {
  start();
  const auto now = api::poll_activity_calls(0, std::nullopt, 0).value();
  std::thread poller([&] { (void)api::poll_activity_calls(now.rev, now.epoch, 25); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto asked = Clock::now();
  EXPECT_TRUE(core_->stop().success());
  EXPECT_LT(Clock::now() - asked, std::chrono::seconds(5)) << "the host kills a core after 8 s";
  EXPECT_FALSE(std::filesystem::exists(data_dir_ / "run" / "engine-pids.json"));
  poller.join();
}

TEST_F(DevCoreActivity, SimulationShowsEveryKindOfOutcome) {
  start({"--simulate"});
  const auto project = api::add_project(folder("app").string()).value();
  std::set<std::string> call_states;
  std::set<std::string> job_statuses;
  std::optional<std::uint64_t> epoch;
  std::uint64_t after = 0;
  bool saw_running_count = false;
  bool busy_project = false;
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  const std::set<std::string> all_calls{"running", "ok", "error"};
  const std::set<std::string> all_jobs{"running", "completed", "failed"};
  while (Clock::now() < deadline && (call_states != all_calls || !job_statuses.contains("failed") ||
                                     !job_statuses.contains("completed"))) {
    const auto page = api::poll_activity_calls(after, epoch, 5).value();
    after = page.rev;
    epoch = page.epoch;
    saw_running_count |= page.running > 0;
    for (const auto& event : page.events) {
      call_states.insert(event.state);
      EXPECT_EQ(event.project, project.id);
    }
    const auto jobs = api::list_jobs().value();
    for (const auto& job : jobs.jobs) job_statuses.insert(job.status);
    const auto projects = api::list_projects().value();
    for (const auto& listed : projects.projects) busy_project |= listed.active_jobs > 0;
  }
  EXPECT_EQ(call_states, all_calls);
  for (const auto& status : all_jobs) EXPECT_TRUE(job_statuses.contains(status)) << status;
  EXPECT_TRUE(saw_running_count);
  EXPECT_TRUE(busy_project);

  const auto jobs = api::list_jobs().value().jobs;
  const auto failed = std::find_if(
      jobs.begin(), jobs.end(), [](const api::ActivityJob& job) { return job.status == "failed"; });
  ASSERT_NE(failed, jobs.end());
  EXPECT_EQ(failed->exit_code, 1);
  EXPECT_TRUE(failed->duration_ms.has_value());
  const auto detail = api::get_job_detail(failed->job_id).value();
  EXPECT_EQ(detail.terminal, true);
  EXPECT_TRUE(detail.source.has_value());
  EXPECT_TRUE(detail.stderr_tail.has_value());
  EXPECT_EQ(detail.cwd, project.path);
}

// A job row shows the job's `project` as it is, so the core puts there the project's name, not
// its id or its folder.
TEST_F(DevCoreActivity, SimulatedJobsCarryTheirProjectsName) {
  seed_project(
      {{"id", "p1"}, {"name", "网上商店"}, {"path", folder("shop").string()}, {"enabled", true}});
  const auto listed = first_simulated_jobs();
  ASSERT_TRUE(listed.has_value()) << listed.error().message;
  ASSERT_FALSE(listed->jobs.empty());
  for (const auto& job : listed->jobs) EXPECT_EQ(job.project, "网上商店") << job.job_id;
}

// A job's `project` is a text: a nameless project's jobs carry an empty one, and the list of
// every job still reads.
TEST_F(DevCoreActivity, SimulatedJobsOfANamelessProjectCarryAnEmptyName) {
  seed_project({{"id", "p1"}, {"path", folder("shop").string()}, {"enabled", true}});
  const auto listed = first_simulated_jobs();
  ASSERT_TRUE(listed.has_value()) << listed.error().message;
  ASSERT_FALSE(listed->jobs.empty());
  for (const auto& job : listed->jobs) EXPECT_EQ(job.project, "") << job.job_id;
}

// A job's folder is a text too: the jobs of a project without a folder carry an empty one.
TEST_F(DevCoreActivity, SimulatedJobsOfAProjectWithoutAFolderCarryAnEmptyFolder) {
  seed_project({{"id", "p1"}, {"name", "网上商店"}, {"enabled", true}});
  const auto listed = first_simulated_jobs();
  ASSERT_TRUE(listed.has_value()) << listed.error().message;
  ASSERT_FALSE(listed->jobs.empty());
  for (const auto& job : listed->jobs) {
    const auto detail = api::get_job_detail(job.job_id);
    ASSERT_TRUE(detail.has_value()) << detail.error().message;
    EXPECT_EQ(detail->cwd, std::optional<std::string>("")) << job.job_id;
  }
}

TEST_F(DevCoreActivity, StoppingALiveJob) {
  start({"--simulate"});
  std::optional<std::string> live;
  for (const auto deadline = Clock::now() + std::chrono::seconds(20);
       !live && Clock::now() < deadline;
       std::this_thread::sleep_for(std::chrono::milliseconds(200))) {
    const auto jobs = api::list_jobs().value();
    for (const auto& job : jobs.jobs) {
      if (job.status == "running" || job.status == "queued") live = job.job_id;
    }
  }
  ASSERT_TRUE(live.has_value());
  ASSERT_TRUE(api::stop_job(*live).has_value());
  EXPECT_EQ(api::get_job_detail(*live).value().status, "stop_requested");
  std::string status;
  for (const auto deadline = Clock::now() + std::chrono::seconds(5);
       status != "stopped" && Clock::now() < deadline;
       std::this_thread::sleep_for(std::chrono::milliseconds(200))) {
    status = api::get_job_detail(*live).value().status;
  }
  EXPECT_EQ(status, "stopped");
  EXPECT_EQ(api::stop_job(*live).error().code, "job_finished");
}

}  // namespace
