// The live list under a resting pointer: new calls and new time groups wait until the pointer
// leaves, so the rows stay where they are; the strip says how many calls wait.
#include <QTest>

#include "activity_fixture.hpp"
#include "ui/widgets/elided_label.hpp"

namespace activity_test {
namespace {

constexpr std::int64_t kFiveMinutesMs = 5 * 60'000;

class PointerHold : public ActivityFixture {
 protected:
  // Where on the window the row's centre is.
  QPoint centre_of(const QString& id) {
    QWidget* row = find(id);
    return row->mapTo(&window_, row->rect().center());
  }
  bool row_at(const QPoint& pointer, const QString& id) {
    QWidget* row = find(id);
    QWidget* under = window_.childAt(pointer);
    return row && under && (under == row || row->isAncestorOf(under));
  }
  QString held_text() {
    auto* held = find<widgets::ElidedLabel>("act-held");
    return held && held->isVisible() ? held->full_text() : QString();
  }
  void later_calls_arrive() {
    rt_.clock().advance(std::chrono::seconds(61));
    store().tick();
    api::CallEvent newer = shell_call(4, "git status");
    newer.ts_ms = kNow + 60'000;
    feed({newer, shell_call(5, "git diff")});
  }
};

TEST_F(PointerHold, RowsStayUnderARestingPointerUntilItLeaves) {
  // One call in the newest time group above two older ones: that group's header goes away when
  // a minute passes, which would pull the rows below it up.
  api::CallEvent older = shell_call(2, "make test");
  older.ts_ms = kNow - kFiveMinutesMs;
  api::CallEvent oldest = shell_call(1, "ls");
  oldest.ts_ms = kNow - kFiveMinutesMs;
  feed({shell_call(3, "make"), older, oldest}, true);
  open_page();
  const QPoint pointer = centre_of("call-2");
  QTest::mouseMove(&window_, pointer);
  settle();
  ASSERT_TRUE(row_at(pointer, "call-2"));

  later_calls_arrive();
  EXPECT_TRUE(row_at(pointer, "call-2")) << "the row moved from under the pointer";
  EXPECT_EQ(centre_of("call-2"), pointer);
  EXPECT_EQ(find("call-5"), nullptr);
  EXPECT_EQ(held_text(), "有 2 条新调用，移开鼠标后显示");
  EXPECT_EQ(text_of("act-state"), "实时");

  QTest::mouseMove(&window_, QPoint(2, 2));
  settle();
  ASSERT_NE(find("call-5"), nullptr);
  EXPECT_TRUE(find("call-5")->isVisible());
  EXPECT_LT(centre_of("call-5").y(), centre_of("call-2").y());
  EXPECT_EQ(held_text(), "");
}

TEST_F(PointerHold, WithoutThePointerTheListStaysLive) {
  feed({shell_call(3, "make"), shell_call(2, "make test")}, true);
  open_page();
  later_calls_arrive();
  ASSERT_NE(find("call-5"), nullptr);
  EXPECT_TRUE(find("call-5")->isVisible());
  EXPECT_EQ(held_text(), "");
}

TEST_F(PointerHold, APausedListCountsOnThePauseButtonAlone) {
  feed({shell_call(3, "make"), shell_call(2, "make test")}, true);
  open_page();
  click("act-pause");
  settle();
  QTest::mouseMove(&window_, centre_of("call-2"));
  settle();
  later_calls_arrive();
  EXPECT_EQ(text_of("act-pause"), "继续 · 2 条新调用");
  EXPECT_EQ(held_text(), "");
  QTest::mouseMove(&window_, centre_of("act-pause"));
  click("act-pause");
  settle();
  EXPECT_NE(find("call-5"), nullptr);
}

}  // namespace
}  // namespace activity_test
