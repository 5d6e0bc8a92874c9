// Stopping a running job from its row or its detail: the question, what yes and no send, the
// buttons while the request runs, and the core's refusal shown above the list.
#include <QKeyEvent>
#include <QTest>

#include "jobs_fixture.hpp"

namespace jobs_test {
namespace {

constexpr const char* kStop = "POST /v1/activity/jobs/j3/stop";

class JobsStop : public JobsFixture {
 protected:
  void SetUp() override {
    list({job("j2", "running", "web"), job("j3", "running", "halvane-app"), job("j4", "queued")});
    core_.ok("GET /v1/activity/jobs/j3", detail_json("j3", "running"));
    core_.ok(kStop, R"({"ok":true,"status":"stop_requested"})");
    open_panel();
  }
};

TEST_F(JobsStop, YesSendsTheStopToastsRefreshesTheListAndRefetchesTheSelectedJob) {
  click("job-j3");
  settle();
  ASSERT_EQ(detail_fetches("j3"), 1u);
  click("job-stop-detail");
  const auto asked = answer_prompt(true);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->title, "终止任务");
  EXPECT_EQ(asked->body,
            "确定要终止「halvane-app」里正在运行的这个任务吗？\n已经产生的改动不会回滚。");
  EXPECT_EQ(asked->label, "终止");
  EXPECT_TRUE(asked->danger);

  ASSERT_TRUE(panel_->state().stopping);
  for (const char* id : {"stop-j2", "stop-j3", "job-stop-detail"}) {
    EXPECT_FALSE(stop_live(id)) << id;
  }
  link_->take_calls();
  settle();
  EXPECT_EQ(core_.sent_to(kStop).size(), 1u);
  EXPECT_FALSE(core_.sent_to(kStop).front().body.has_value());
  EXPECT_EQ(toasts().back(), ShownToast("已发出终止请求", ToastKind::Info));
  EXPECT_EQ(link_->take_calls(), std::vector<std::string>{"jobs"});
  EXPECT_EQ(detail_fetches("j3"), 2u) << "refetched at once, not after 3 s";
  EXPECT_EQ(panel_->state().selected, "j3");
  EXPECT_TRUE(stop_live("stop-j2"));
}

TEST_F(JobsStop, StoppingAnotherJobLeavesTheSelectionAlone) {
  core_.ok("POST /v1/activity/jobs/j2/stop", "{}");
  click("job-j3");
  settle();
  click("stop-j2");
  EXPECT_EQ(answer_prompt(true)->body,
            "确定要终止「web」里正在运行的这个任务吗？\n已经产生的改动不会回滚。");
  settle();
  EXPECT_EQ(core_.sent_to("POST /v1/activity/jobs/j2/stop").size(), 1u);
  EXPECT_EQ(detail_fetches("j3"), 1u);
  EXPECT_EQ(panel_->state().selected, "j3");
}

TEST_F(JobsStop, NoOrAReplacingQuestionSendsNothing) {
  click("stop-j3");
  answer_prompt(false);
  settle();
  click("stop-j3");
  store().confirm("另一个问题", "替换它", "好", false);
  test_support::process_ui_events();
  answer_prompt(true);
  settle();
  EXPECT_TRUE(core_.sent_to(kStop).empty());
  EXPECT_FALSE(panel_->state().stopping);
}

TEST_F(JobsStop, WhileStoppingNoPathTriggersAStopButRowsStayClickable) {
  click("stop-j3");
  answer_prompt(true);
  ASSERT_TRUE(panel_->state().stopping);
  auto* button = find<widgets::Button>("stop-j2");
  ASSERT_NE(button, nullptr);
  button->click();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(button, &enter);
  QTest::keyClick(button, Qt::Key_Space);
  click(button);
  test_support::process_ui_events();
  EXPECT_FALSE(store().state().confirm.has_value());

  click("job-j2");
  EXPECT_EQ(panel_->state().selected, "j2");
  settle();
  EXPECT_EQ(core_.sent().size(), core_.sent_to(kStop).size() + detail_fetches("j2"));
  EXPECT_TRUE(core_.sent_to("POST /v1/activity/jobs/j2/stop").empty());
}

TEST_F(JobsStop, TheCoresRefusalTakesThePlaceOfTheListErrorUntilTheNextStop) {
  link_->set_jobs(test_support::FakeCoreLink::failure("列表读不到"));
  store().refresh_jobs();
  settle();
  ASSERT_TRUE(texts_in("jobs-error").contains("列表读不到"));
  core_.on(kStop, {refusal(409, "job_finished", "这个后台任务已经结束了。"),
                   test_support::ok_reply("{}")});
  click("stop-j3");
  answer_prompt(true);
  settle();
  EXPECT_EQ(texts_in("jobs-error"), QStringList{"这个后台任务已经结束了。"});
  EXPECT_TRUE(stop_live("stop-j3"));
  EXPECT_TRUE(toasts().empty());

  click("stop-j3");
  answer_prompt(true);
  EXPECT_EQ(texts_in("jobs-error"), QStringList{"列表读不到"}) << "a confirmed stop clears it";
}

}  // namespace
}  // namespace jobs_test
