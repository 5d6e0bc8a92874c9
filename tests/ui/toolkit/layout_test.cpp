/*
 * Checks the toolkit's animated controls, row builders and render scheduler. ManualClock replaces
 * the time source of the shared animation clock, so the progress bar, spinner and fade tests move
 * time by adding to a number and compare exact positions. The row tests count the separator
 * borders carried by finished rows. The scheduler tests pump the event loop by hand to show when a
 * queued render runs.
 */
#include "ui/widgets/layout.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QObject>
#include <QVBoxLayout>
#include <numbers>

#include "themed.hpp"
#include "ui/style/animation.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/progress.hpp"
#include "ui/widgets/render_scheduler.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/spinner.hpp"

namespace {

// Hands time to the animation clock by hand for the length of a test.
struct ManualClock {
  // Time in milliseconds as the animation clock sees it; tests advance it directly.
  std::int64_t now = 1'000'000;
  ManualClock() {
    // The clock is a singleton shared by the tests, so phases left under the same ids by an
    // earlier test are dropped before time is replaced.
    style::AnimClock::instance().forget_all();
    style::AnimClock::instance().set_time_source([this] { return now; });
  }
  // The installed source captures this object, so it must be removed before the object dies.
  ~ManualClock() { style::AnimClock::instance().set_time_source({}); }
};

TEST(ProgressBar, DeterminateFillIsClamped) {
  // Percent divided by 100 and held within 0 to 1: 42.5 gives 0.425, while -5 gives 0 and 250
  // gives 1.
  const std::pair<float, double> cases[] = {{-5, 0}, {0, 0}, {42.5f, 0.425}, {100, 1}, {250, 1}};
  for (const auto& [percent, share] : cases) {
    EXPECT_DOUBLE_EQ(widgets::fill_fraction(percent), share) << percent;
  }
  Themed themed;
  auto* bar = widgets::progress_bar("dl", 250.0f);
  bar->setParent(&themed.window);
  bar->resize(300, 6);
  EXPECT_DOUBLE_EQ(bar->bar_rect().width(), 300);
}

TEST(ProgressBar, RunningBarSlidesThroughTheTrackAndKeepsItsPhaseWhenRebuilt) {
  ManualClock clock;
  Themed themed;
  auto* bar = widgets::progress_bar("upd-progress", std::nullopt);
  bar->setParent(&themed.window);
  bar->resize(400, 6);
  // With no percentage, a piece 0.35 of the track wide starts just outside the left edge: from
  // -140 to 0 on a 400 wide track.
  EXPECT_DOUBLE_EQ(bar->bar_rect().left(), -0.35 * 400);
  EXPECT_DOUBLE_EQ(bar->bar_rect().width(), 0.35 * 400);
  clock.now += 600;
  // A cycle lasts 1200 ms and moves the left edge from -0.35 to 1.0 of the track. Halfway, that is
  // -0.35 + 1.35 * 0.5 = 0.325.
  EXPECT_NEAR(bar->bar_rect().left(), 0.325 * 400, 1e-9);
  delete bar;
  // The same id finds the phase held by the clock, so a bar replaced during a rebuild of the page
  // goes on instead of jumping back.
  auto* rebuilt = widgets::progress_bar("upd-progress", std::nullopt);
  rebuilt->setParent(&themed.window);
  rebuilt->resize(400, 6);
  EXPECT_NEAR(rebuilt->bar_rect().left(), 0.325 * 400, 1e-9);
  clock.now += 600;  // one full cycle: back at the start
  EXPECT_NEAR(rebuilt->bar_rect().left(), -0.35 * 400, 1e-9);
}

TEST(Spinner, TurnsAQuarterIn200MsAndOnceIn800) {
  ManualClock clock;
  Themed themed;
  auto* spinner = widgets::spinner("save-spin", style::Role::accent, 14);
  spinner->setParent(&themed.window);
  EXPECT_DOUBLE_EQ(spinner->angle(), 0);
  clock.now += 200;
  EXPECT_NEAR(spinner->angle(), std::numbers::pi / 2, 1e-9);
  // 200 + 600 ms completes the 800 ms turn, and the angle wraps to 0 rather than growing to a full
  // turn.
  clock.now += 600;
  EXPECT_NEAR(spinner->angle(), 0, 1e-9);
}

TEST(Fade, HighlightFadesOnceToTransparent) {
  ManualClock clock;
  const style::Pal p = style::Pal::dark();
  EXPECT_NEAR(style::fade_step(p, 0).a, p[style::Role::accent_soft].a, 1e-6);
  EXPECT_NEAR(style::fade_step(p, 1).a, 0, 1e-6);
  auto& anim = style::AnimClock::instance();
  EXPECT_DOUBLE_EQ(anim.progress("fresh-7", style::kFadePeriodMs, false), 0);
  clock.now += 2000;
  // With repeat false the progress stays at 1 once the period has passed; a repeating one would
  // have wrapped.
  EXPECT_DOUBLE_EQ(anim.progress("fresh-7", style::kFadePeriodMs, false), 1);
}

TEST(Fade, EndedHighlightsLeaveTheClockWithoutReplaying) {
  ManualClock clock;
  auto& anim = style::AnimClock::instance();
  const std::int64_t spin_start = clock.now;
  anim.progress("spin", style::kSpinPeriodMs, true);
  // Calls keep coming, each row fading once and spinning while it runs; every other row is gone
  // before its fade ends.
  for (int call = 0; call < 3000; ++call) {
    const QString id = QStringLiteral("fresh-%1").arg(call);
    anim.progress(id, style::kFadePeriodMs, false);
    // Started once per turn and never asked for again, so these repeating entries go idle and must
    // be dropped by the clock itself.
    anim.progress(QStringLiteral("glyph-%1").arg(call), style::kSpinPeriodMs, true);
    anim.progress("spin", style::kSpinPeriodMs, true);
    clock.now += 1000;
    if (call % 2 == 0) {
      EXPECT_EQ(anim.progress(id, style::kFadePeriodMs, false), 1);
    }
  }
  // Two new ids arrive per turn, so without pruning the clock would hold thousands. One glyph
  // starts every 1000 ms, which makes kIdleRepeatMs / 1000 the share still within the idle time.
  EXPECT_LE(anim.held(), style::AnimClock::kOverKept + 2 + style::AnimClock::kIdleRepeatMs / 1000);
  // These ids cover both cases: 2999 is odd and was not asked for again in the loop, the even ones
  // were seen at their end. Starting any of them afresh would give 0.
  for (const char* id : {"fresh-2999", "fresh-2998", "fresh-2500"}) {
    EXPECT_EQ(anim.progress(id, style::kFadePeriodMs, false), 1) << id << " does not replay";
  }
  // Asked for on each turn, so it never went idle; its phase still counts from spin_start, through
  // all the pruning.
  EXPECT_DOUBLE_EQ(anim.progress("spin", style::kSpinPeriodMs, true),
                   double((clock.now - spin_start) % style::kSpinPeriodMs) / style::kSpinPeriodMs)
      << "a repeating animation keeps its phase";
}

// Rows stacked as a list: the separators a user sees.
int separators(const std::vector<widgets::Box*>& rows, unsigned side) {
  int count = 0;
  for (auto* row : rows) {
    // A side counts only if a border colour is set as well; the side bits alone draw nothing.
    if (row->look().border && (row->look().border_sides & side)) ++count;
  }
  return count;
}

TEST(Rows, OnlyRowsBetweenOthersDrawSeparators) {
  Themed themed;
  std::vector<widgets::Box*> list = {widgets::list_row("proj-1", true),
                                     widgets::list_row("proj-2", false),
                                     widgets::list_row("proj-3", false)};
  // The first row leaves out its top border, so three rows show two lines.
  EXPECT_EQ(separators(list, widgets::kTop), 2);
  EXPECT_EQ(list[1]->objectName(), "proj-2");
  EXPECT_GE(list[0]->minimumHeight(), 58);

  std::vector<widgets::Box*> settings = {
      widgets::setting_row("开机启动", std::nullopt, new QWidget, true),
      widgets::setting_row("通知", "说明", new QWidget, false)};
  EXPECT_EQ(separators(settings, widgets::kTop), 1);
  // Without a description no second label is created, not even an empty one.
  EXPECT_EQ(settings[0]->findChildren<QLabel*>().size(), 1);

  std::vector<widgets::Box*> kv = {widgets::kv_row("版本", new QLabel("1"), false),
                                   widgets::kv_row("设备", new QLabel("2"), true)};
  // Key-value rows carry the line at the bottom and the last one omits it, the mirror image of the
  // other two lists.
  EXPECT_EQ(separators(kv, widgets::kBottom), 1);
  // These rows were never given a parent, so the test has to delete them itself.
  for (const auto& rows : {list, settings, kv}) {
    for (auto* row : rows) delete row;
  }
}

TEST(Rows, KeyValueListPutsTheRuleBetweenRowsOnly) {
  Themed themed;
  auto* one = widgets::kv_rows({{"版本", new QLabel("0.0.55")}});
  auto* none = widgets::kv_rows({});
  auto rows = one->findChildren<widgets::Box*>();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_FALSE(rows[0]->look().border.has_value());
  EXPECT_EQ(none->layout()->count(), 0);
  delete one;
  delete none;
}

TEST(Rows, HeaderActionsKeepTheirWidthWhileALongTitleShrinks) {
  Themed themed;
  auto* actions = widgets::BtnEl("add", "添加项目").render();
  // 200 full-width characters are far wider than the 500 pixel window, so something in the header
  // has to give way; it must be the title and not the button.
  auto* header = widgets::page_header_actions(QString(200, QChar(0x957f)), "说明", actions);
  auto* layout = new QVBoxLayout(&themed.window);
  layout->addWidget(header);
  themed.window.resize(500, 300);
  themed.window.show();
  EXPECT_EQ(actions->width(), actions->sizeHint().width());
  EXPECT_LE(header->width(), 500);
}

TEST(RenderScheduler, CoalescesRequestsIntoOneQueuedRender) {
  QObject owner;
  int renders = 0;
  widgets::RenderScheduler scheduler(&owner, [&] { ++renders; });
  for (int i = 0; i < 5; ++i) scheduler.request();
  EXPECT_EQ(renders, 0) << "renders are queued, never run inside the request";
  QCoreApplication::processEvents();
  EXPECT_EQ(renders, 1);
  // A request after a finished render must queue a new one, so the pending state has to be cleared
  // when the render runs.
  scheduler.request();
  QCoreApplication::processEvents();
  EXPECT_EQ(renders, 2);
}

TEST(RenderScheduler, NothingRunsAfterTheOwnerIsGone) {
  int renders = 0;
  {
    // The inner scope destroys both scheduler and owner while a render is still queued. The
    // counter lives outside, so a late run would be seen.
    QObject owner;
    widgets::RenderScheduler scheduler(&owner, [&] { ++renders; });
    scheduler.request();
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(renders, 0);
}

}  // namespace
