// The selected job's detail: fetched at once and 3 s after each reply for as long as the job stays
// selected, every way of closing it, stale replies, a panel gone mid-request, the job left for the
// panel by another view, and what the pane shows of a reply.
#include <functional>

#include "jobs_fixture.hpp"

namespace jobs_test {
namespace {

// Two listed jobs with a scripted detail each. A test that needs another reply scripts the route
// again, which replaces the queue set here.
class JobsDetail : public JobsFixture {
 protected:
  void SetUp() override {
    list({job("j7", "running"), job("j8", "completed")});
    core_.ok("GET /v1/activity/jobs/j7", detail_json("j7", "running"));
    core_.ok("GET /v1/activity/jobs/j8", detail_json("j8", "completed"));
  }
};

TEST_F(JobsDetail, ASelectedJobIsFetchedAtOnceAndThreeSecondsAfterEachReply) {
  open_panel();
  click("job-j8");
  EXPECT_TRUE(shown("job-detail"));
  EXPECT_TRUE(texts_in("job-detail").contains("加载中…"));
  settle();
  EXPECT_EQ(detail_fetches("j8"), 1u);
  EXPECT_EQ(text_of("job-out"), "（空）");

  // The 3 s count from the applied reply: 2999 ms brings no fetch, one more millisecond does.
  pass(2999ms);
  settle();
  EXPECT_EQ(detail_fetches("j8"), 1u);
  pass(1ms);
  settle();
  EXPECT_EQ(detail_fetches("j8"), 2u) << "a finished job is fetched on while it stays selected";
  pass(3s);
  settle();
  EXPECT_EQ(detail_fetches("j8"), 3u);
}

TEST_F(JobsDetail, EveryWayOfClosingTheDetailEndsItsFetches) {
  struct Case {
    const char* name;
    std::function<void()> close;
  };
  const std::vector<Case> cases{
      {"row clicked again", [this] { click("job-j7"); }},
      {"close button", [this] { click("job-detail-close"); }},
      {"Escape", [this] { store().count_escape(); }},
      {"panel gone", [this] { delete panel_.data(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // panel_ is a QPointer, so it is null before the first case and again after a case that
    // deleted the panel.
    if (!panel_) open_panel();
    click("job-j7");
    settle();
    // Fetches add up across the cases, so each is measured against its own start.
    const std::size_t before = detail_fetches("j7");
    ASSERT_TRUE(shown("job-detail"));
    c.close();
    settle();
    // shown() is also false for a missing widget, which covers the deleted panel.
    EXPECT_FALSE(shown("job-detail"));
    pass(10s);
    settle();
    EXPECT_EQ(detail_fetches("j7"), before);
  }
}

TEST_F(JobsDetail, AReplyForAReplacedSelectionIsDroppedAndTheNewJobIsFetchedAtOnce) {
  core_.ok("GET /v1/activity/jobs/j7", detail_json("j7", "running", {{"stdout_tail", "seven"}}));
  core_.ok("GET /v1/activity/jobs/j8", detail_json("j8", "completed", {{"stdout_tail", "eight"}}));
  open_panel();
  click("job-j7");
  ASSERT_EQ(rt_.executor().pending(), 1u);
  click("job-j8");
  ASSERT_EQ(rt_.executor().pending(), 2u) << "j8's fetch starts without waiting for j7's";
  // Job 0 is j7's request and job 1 is j8's; running 1 first makes the replies arrive in reverse
  // order.
  rt_.executor().run_job(1);
  test_support::process_ui_events();
  EXPECT_EQ(text_of("job-out"), "eight");
  rt_.executor().run_job(0);
  test_support::process_ui_events();
  EXPECT_EQ(text_of("job-out"), "eight") << "j7's late reply is dropped";

  // Three seconds after j8's reply j8 is due again; a surviving j7 poll would raise its count to
  // 2.
  pass(3s);
  settle();
  EXPECT_EQ(detail_fetches("j7"), 1u) << "j7's poll ended with its stale reply";
  EXPECT_EQ(detail_fetches("j8"), 2u);
}

TEST_F(JobsDetail, APanelGoneWithARequestInFlightAppliesNothing) {
  open_panel();
  click("job-j7");
  // The request is already queued and still goes out, as the count of 1 below shows; its reply
  // finds no panel.
  delete panel_.data();
  settle();
  // Compared below to show that timers did fire in those 10 s, so the unchanged fetch count is not
  // due to a clock standing still.
  const std::size_t fired = rt_.scheduler().fired();
  pass(10s);
  settle();
  EXPECT_EQ(detail_fetches("j7"), 1u);
  EXPECT_GT(rt_.scheduler().fired(), fired) << "the Store ticked meanwhile";
}

TEST_F(JobsDetail, AJobLeftForThePanelIsSelectedOnceAndTakenFromTheStore) {
  // Left before a panel exists; the panel picks it up when built and clears it from the Store.
  store().open_job("j7");
  open_panel();
  EXPECT_FALSE(store().state().open_job.has_value());
  EXPECT_EQ(panel_->state().selected, "j7");
  settle();
  EXPECT_EQ(detail_fetches("j7"), 1u);

  // Taken before the same job is requested again; an unchanged value below means the fetch was not
  // restarted.
  const auto generation = panel_->state().detail_generation;
  store().open_job("j7");
  settle();
  EXPECT_EQ(panel_->state().detail_generation, generation) << "the same job: no refetch";
  EXPECT_EQ(detail_fetches("j7"), 1u);

  store().open_job("j8");
  settle();
  EXPECT_FALSE(store().state().open_job.has_value());
  EXPECT_EQ(panel_->state().selected, "j8");
  EXPECT_EQ(detail_fetches("j8"), 1u);
}

TEST_F(JobsDetail, AFailedFetchShowsItsMessageAndTheNextSuccessReplacesIt) {
  // The refusal answers the first fetch and the detail the ones after it, since the last reply
  // repeats.
  core_.on("GET /v1/activity/jobs/j7", {refusal(404, "job_not_found", "没有找到这个后台任务。"),
                                        test_support::ok_reply(detail_json("j7", "running"))});
  open_panel();
  click("job-j7");
  settle();
  EXPECT_TRUE(texts_in("job-detail").contains("没有找到这个后台任务。"));
  EXPECT_FALSE(shown("job-out"));
  EXPECT_TRUE(store().state().toasts.empty());
  pass(3s);
  settle();
  EXPECT_FALSE(texts_in("job-detail").contains("没有找到这个后台任务。"));
  EXPECT_TRUE(shown("job-out"));
}

TEST_F(JobsDetail, ThePaneShowsTheReplyWithSecretsMaskedAndTheExitCodeSigned) {
  const std::string token = "hlv_ses_9f8e7d6c5b4a39281706";
  auto script = job("j9", "running", "halvane-app");
  script.kind = "run_script";
  script.summary.reset();
  list({script});
  // The token sits in the source, both output tails and the command summary, so each of these has
  // to be masked. The exit code is the lowest 64-bit integer, written as a subtraction because
  // 9223372036854775808 does not fit a signed literal.
  core_.ok("GET /v1/activity/jobs/j9",
           detail_json("j9", "failed",
                       {{"source", "export TOKEN=" + token + "\n./deploy.sh"},
                        {"stdout_tail", "using " + token},
                        {"stderr_tail", "Authorization: Bearer " + token},
                        {"command_summary", "./deploy.sh " + token},
                        {"client", "claude-code"},
                        {"purpose", "deploy"},
                        {"cwd", "/srv/app"},
                        {"exit_code", -9223372036854775807LL - 1}}));
  open_panel();
  click("job-j9");
  settle();
  const QStringList texts = texts_in("job-detail");
  for (const QString& text : texts)
    EXPECT_FALSE(text.contains(token.c_str())) << text.toStdString();
  EXPECT_EQ(text_of("job-src"), "export TOKEN=(已隐藏)\n./deploy.sh");
  EXPECT_EQ(text_of("job-out"), "using (已隐藏)");
  EXPECT_EQ(text_of("job-err"), "Authorization: Bearer (已隐藏)");
  EXPECT_TRUE(texts.contains("./deploy.sh (已隐藏)"));
  EXPECT_TRUE(texts.contains("脚本内容"));
  EXPECT_TRUE(texts.contains("halvane-app"));
  EXPECT_TRUE(texts.contains("部署"));
  EXPECT_EQ(text_of("job-exit"), "-9223372036854775808");
  EXPECT_TRUE(shown("job-stop-detail")) << "the list still has it running";
}

TEST_F(JobsDetail, AJobWithoutAProjectHasNoProjectFact) {
  list({job("j7", "running", "")});
  open_panel();
  click("job-j7");
  settle();
  ASSERT_TRUE(shown("job-out"));
  EXPECT_FALSE(texts_in("job-detail").contains("项目"));
}

TEST_F(JobsDetail, AJobGoneFromTheListShowsItsDetailWithoutProjectOrStop) {
  core_.ok("GET /v1/activity/jobs/j7",
           detail_json("j7", "running", {{"source", "make all"}, {"summary", ""}}));
  open_panel();
  click("job-j7");
  settle();
  EXPECT_EQ(texts_in("job-command"), QStringList{""})
      << "the detail's empty summary counts as present, before the list's";
  EXPECT_TRUE(shown("job-stop-detail"));
  // The clock does not move here, so no poll is due. The pane keeps the fetched detail but loses
  // what it took from the list, the project and the stop button, although the detail still says
  // running.
  list({});
  const QStringList texts = texts_in("job-detail");
  EXPECT_TRUE(texts.contains("完整命令"));
  EXPECT_FALSE(texts.contains("项目"));
  EXPECT_FALSE(shown("job-stop-detail"));
}

}  // namespace
}  // namespace jobs_test
