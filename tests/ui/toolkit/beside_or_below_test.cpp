// The side part of a row stands beside the column while the column keeps 280 px, and moves below
// it, to its left edge, as soon as it would have less.
#include "ui/widgets/beside_or_below.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>

#include "support/ui_runtime.hpp"
#include "themed.hpp"

namespace {

constexpr int kGap = 16, kPadding = 12, kColumnRoom = 280;

TEST(BesideOrBelow, BesideWhileTheColumnKeepsItsRoomBelowOnePixelShort) {
  Themed themed;
  auto* column = new QLabel("/Users/me/Library/Application Support/Halvane/Skills");
  auto* side = new QLabel("打开文件夹 · 更换");
  auto* row = new widgets::BesideOrBelow(column, side, kGap, Qt::AlignTop);
  row->layout()->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  row->setParent(&themed.window);
  themed.window.show();
  const int beside_from = 2 * kPadding + side->sizeHint().width() + kGap + kColumnRoom;

  struct Case {
    int width;
    bool beside;
  };
  for (const Case c : {Case{beside_from + 40, true}, Case{beside_from, true},
                       Case{beside_from - 1, false}, Case{beside_from - 60, false}}) {
    SCOPED_TRACE(c.width);
    row->resize(c.width, 200);
    test_support::process_ui_events();
    if (c.beside) {
      EXPECT_GE(column->width(), kColumnRoom);
      EXPECT_GE(side->x(), column->geometry().right() + kGap);
      EXPECT_EQ(side->y(), column->y());
    } else {
      EXPECT_GE(side->y(), column->geometry().bottom() + kGap);
      EXPECT_EQ(side->x(), kPadding) << "below, at the column's left edge";
    }
  }
}

}  // namespace
