/*
 * Checks that the shared frame ticker runs only while a spinner is shown, and that a frame
 * repaints the spinner without its surroundings. An event filter counts paints per widget as the
 * real ticker drives the animation.
 */
#include "ui/widgets/frame_ticker.hpp"

#include <gtest/gtest.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>

#include "themed.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/spinner.hpp"

namespace {

// Counts the paint events of the widgets it watches.
struct PaintCounter : QObject {
  std::map<QObject*, int> paints;
  void watch(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints[watched];
    // Returning false lets the event go on to the widget, so counting does not stop the painting.
    return false;
  }
};

TEST(FrameTicker, ASpinnerRepaintsItselfNotItsNeighboursAndOnlyWhileShown) {
  auto& ticker = widgets::FrameTicker::instance();
  Themed themed;
  widgets::BoxLook look;
  look.fill = widgets::Fill{style::Role::panel};
  auto* card = new widgets::Box(look);
  card->setParent(&themed.window);
  auto* row = new QHBoxLayout(card);
  auto* neighbour = new QLabel("正在测试连接");
  auto* spinner = widgets::spinner("spin", style::Role::info, 16);
  row->addWidget(neighbour);
  row->addWidget(spinner);
  card->resize(300, 40);
  EXPECT_FALSE(ticker.running());
  themed.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&themed.window));
  EXPECT_TRUE(ticker.running());

  // Counting starts after the window is exposed, because showing it paints the neighbours too and
  // they must stay at 0.
  PaintCounter counter;
  counter.watch(spinner);
  counter.watch(neighbour);
  counter.watch(card);
  counter.watch(&themed.window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints[spinner] >= 3; }, 10'000));
  EXPECT_EQ(counter.paints[neighbour], 0) << "a frame repaints the spinner alone";
  EXPECT_EQ(counter.paints[card], 0) << "over a flat fill the spinner paints its own backdrop";
  EXPECT_EQ(counter.paints[&themed.window], 0);

  spinner->hide();
  EXPECT_FALSE(ticker.running()) << "nothing to animate, nothing to do per tick";
  spinner->show();
  EXPECT_TRUE(ticker.running());
  // Deleting a visible spinner must release the ticker just as hiding it does.
  delete spinner;
  EXPECT_FALSE(ticker.running());
}

}  // namespace
