// The jobs panel's list over the Store's jobs: its loading, empty and paged states, stop buttons
// only on running jobs, rows kept by id across refreshes, the error box, and masked titles.
#include <QLabel>

#include "jobs_fixture.hpp"
#include "support/painted.hpp"

namespace jobs_test {
namespace {

class JobsList : public JobsFixture {
 protected:
  // The pager's summary, empty while the pager is hidden.
  QString pager_text() const {
    QWidget* pager = find("jobs-pager");
    if (!pager || !pager->isVisible()) return {};
    for (QLabel* l : pager->findChildren<QLabel*>()) {
      if (l->text().startsWith("第")) return l->text();
    }
    return {};
  }
  // The ids of the rows shown, top to bottom.
  QStringList row_ids() const {
    QStringList out;
    QWidget* rows = find("jobs-rows");
    if (!rows || !rows->isVisible()) return out;
    for (QObject* child : rows->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      if (w && w->objectName().startsWith("job-")) out << w->objectName();
    }
    return out;
  }
};

TEST_F(JobsList, LoadingThenEmptyThenPagedByFifteen) {
  open_panel();
  EXPECT_EQ(text_of("jobs-header"), "后台任务");
  EXPECT_TRUE(texts_in("jobs-card").contains("加载中…"));

  list({});
  EXPECT_EQ(text_of("jobs-header"), "运行中 0 · 共 0");
  EXPECT_TRUE(texts_in("jobs-card").contains("现在没有后台任务"));
  EXPECT_FALSE(texts_in("jobs-card").contains("加载中…"));

  auto jobs = running_jobs(16);
  jobs[0].status = "queued";
  jobs[1].status = "stop_requested";
  jobs[2].status = "completed";
  list(jobs);
  EXPECT_EQ(text_of("jobs-header"), "运行中 15 · 共 16");
  EXPECT_EQ(row_ids().size(), 15);
  EXPECT_EQ(row_ids().front(), "job-j1");
  EXPECT_EQ(pager_text(), "第 1–15 个，共 16 个");
  for (const char* id : {"stop-j1", "stop-j2", "stop-j3"}) EXPECT_EQ(find(id), nullptr) << id;
  EXPECT_TRUE(stop_live("stop-j4"));

  click("jobs-pager-next");
  settle();
  EXPECT_EQ(row_ids(), QStringList{"job-j16"});
  EXPECT_EQ(pager_text(), "第 16–16 个，共 16 个");

  // The list shrank under the stored page: the last page shows, and the page stays stored.
  list(running_jobs(3));
  EXPECT_EQ(row_ids(), (QStringList{"job-j1", "job-j2", "job-j3"}));
  EXPECT_EQ(pager_text(), "");
  EXPECT_EQ(panel_->state().page, 1u);
}

TEST_F(JobsList, RowsStayTheSameWidgetsWhileTheirTimesMove) {
  list(running_jobs(2));
  open_panel();
  QWidget* first = find("job-j1");
  ASSERT_NE(first, nullptr);
  auto later = running_jobs(2);
  later[0].elapsed_secs = 95;
  later[0].exit_code = -9;
  later[0].summary.reset();
  list(later);
  EXPECT_NE(find("job-j1"), nullptr);
  EXPECT_NE(find("job-j1"), first) << "a new title needs a new row";

  QWidget* kept = find("job-j1");
  later[0].elapsed_secs = 130;
  list(later);
  EXPECT_EQ(find("job-j1"), kept);
  EXPECT_EQ(kept->findChild<QLabel*>("job-elapsed")->text(), "2 分 10 秒");
  EXPECT_EQ(kept->findChild<widgets::ElidedLabel*>("job-meta")->full_text(),
            "app · 命令 · 刚刚 · 退出码 -9");
}

TEST_F(JobsList, OnlyTheSelectedRowCarriesTheAccentBarAtItsLeftEdge) {
  list({job("j1", "running"), job("j2", "running")});
  core_.ok("GET /v1/activity/jobs/j2", detail_json("j2", "running"));
  open_panel();
  const QColor accent = style::to_qcolor(style::pal()[style::Role::accent]);
  const auto left_edge = [this](const QString& id) {
    const QImage image = test_support::painted_alone(*find(id));
    return image.pixelColor(1, image.height() / 2);
  };
  EXPECT_NE(left_edge("job-j2"), accent);
  click("job-j2");
  settle();
  EXPECT_EQ(left_edge("job-j2"), accent);
  EXPECT_NE(left_edge("job-j1"), accent);
  click("job-j2");
  settle();
  EXPECT_NE(left_edge("job-j2"), accent) << "the bar goes with the selection";
}

TEST_F(JobsList, TheListErrorShowsAboveTheListAndTitlesAreMasked) {
  auto jobs = running_jobs(1);
  jobs[0].summary = "curl -H 'Authorization: Bearer tok_9f8e7d6c5b4a39281706' https://x.dev";
  list(jobs);
  open_panel();
  EXPECT_EQ(text_of("job-title"), "curl -H 'Authorization: Bearer (已隐藏)' https://x.dev");
  EXPECT_FALSE(shown("jobs-error"));

  link_->set_jobs(test_support::FakeCoreLink::failure("后台服务没有响应"));
  store().refresh_jobs();
  settle();
  EXPECT_TRUE(texts_in("jobs-error").contains("后台服务没有响应"));
  EXPECT_TRUE(shown("job-j1")) << "the list keeps what it had";
}

}  // namespace
}  // namespace jobs_test
