// The wrapping row: children keep their order, move to a next line when the width runs out,
// are centred in their line, and a pushed child stays at the right end; and an empty section of a
// column takes none of the column's spacing.
#include "ui/widgets/wrap_row.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include "themed.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/model_section.hpp"

namespace {

QWidget* block(int width, int height) {
  auto* w = new QWidget;
  w->setFixedSize(width, height);
  return w;
}

struct WrapCase {
  int width;
  // Top-left corner of each of the four children.
  std::vector<QPoint> at;
};

TEST(WrapRow, ChildrenWrapWithTheirGapsAndThePushedOneStaysRight) {
  // Three facts of 100, 120 and 80 px (heights 20, 30, 20) and a pushed 60 px action, 18 px
  // apart, 6 px between lines.
  const WrapCase cases[] = {
      // Everything on one line; the action at the right end.
      {600, {{0, 5}, {118, 0}, {256, 5}, {540, 5}}},
      // The action moves to a line of its own, still at the right end.
      {360, {{0, 5}, {118, 0}, {256, 5}, {300, 36}}},
      // The third child and the action a line below the first two.
      {240, {{0, 5}, {118, 0}, {0, 36}, {180, 36}}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.width);
    Themed themed;
    auto* row = new QWidget(&themed.window);
    auto* layout = new widgets::WrapRow(row, 18, 6);
    std::vector<QWidget*> children{block(100, 20), block(120, 30), block(80, 20), block(60, 20)};
    for (std::size_t i = 0; i < children.size(); ++i) layout->add(children[i], i == 3);
    row->resize(c.width, layout->heightForWidth(c.width));
    themed.window.show();
    layout->activate();
    for (std::size_t i = 0; i < children.size(); ++i) {
      EXPECT_EQ(children[i]->pos(), c.at[i]) << i;
    }
  }
}

TEST(WrapRow, AChildGivenAWidthShrinksToItsMinimumOnANarrowRowAndNoFurther) {
  for (const auto& [row_width, expected] : {std::pair{500, 300}, {240, 240}, {120, 180}}) {
    Themed themed;
    auto* row = new QWidget(&themed.window);
    auto* layout = new widgets::WrapRow(row, 12, 12);
    auto* box = new QWidget;
    box->setMinimumWidth(180);
    layout->add(box, true, 300);
    EXPECT_EQ(layout->minimumSize().width(), 180);
    row->resize(row_width, 40);
    themed.window.show();
    layout->activate();
    EXPECT_EQ(box->width(), expected) << row_width;
  }
}

TEST(WrapRow, HeightForWidthCountsEveryLine) {
  Themed themed;
  auto* row = new QWidget(&themed.window);
  auto* layout = new widgets::WrapRow(row, 18, 6, {0, 8, 0, 4});
  for (int i = 0; i < 3; ++i) layout->add(block(100, 20));
  EXPECT_EQ(layout->heightForWidth(400), 8 + 20 + 4);
  EXPECT_EQ(layout->heightForWidth(230), 8 + 20 + 6 + 20 + 4);
  EXPECT_EQ(layout->heightForWidth(100), 8 + 3 * 20 + 2 * 6 + 4);
  EXPECT_EQ(layout->sizeHint().width(), 3 * 100 + 2 * 18);
}

TEST(ModelSection, AnEmptySectionTakesNoSpacingOfItsColumn) {
  Themed themed;
  auto* column = widgets::vbox(&themed.window, 20);
  auto* above = new QLabel("above");
  auto* below = new QLabel("below");
  column->addWidget(above);
  column->addWidget(below);
  column->addStretch(1);
  widgets::ModelSection<int> section;
  section.place(column, 1, 0, [](int) -> QWidget* { return nullptr; });
  themed.window.show();
  column->activate();
  EXPECT_EQ(below->y() - above->geometry().bottom() - 1, 20);
  section.place(column, 1, 1, [](int) -> QWidget* { return block(50, 10); });
  column->activate();
  EXPECT_EQ(below->y() - above->geometry().bottom() - 1, 20 + 10 + 20);
  section.place(column, 1, 2, [](int) -> QWidget* { return nullptr; });
  column->activate();
  EXPECT_EQ(below->y() - above->geometry().bottom() - 1, 20);
}

}  // namespace
