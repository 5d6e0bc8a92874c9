/*
 * Checks that flat_backdrop gives the one opaque colour beneath a widget, or nothing where the
 * area is not of a single known colour. Each case builds the same stack of widgets, changes one
 * thing in it, shows the window and asks for the backdrop of the probe. Where a colour is
 * expected, it is compared with a pixel grabbed from the painted window, so the calculation is
 * held against real painting.
 */
#include "ui/widgets/backdrop.hpp"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTest>
#include <functional>

#include "themed.hpp"
#include "ui/widgets/box.hpp"

namespace {

using style::Role;
using widgets::Box;
using widgets::BoxLook;
using widgets::Fill;

BoxLook card_look() {
  BoxLook look;
  look.fill = Fill{Role::panel};
  look.border = Role::border;
  look.radius = 12;
  return look;
}

// A translucent row with a shadow, over the card: three layers to blend.
BoxLook row_look() {
  BoxLook look;
  look.fill = Fill{style::Ink{Role::accent, 0.12}};
  look.shadow = true;
  return look;
}

// Card, row, a plain holder and the probe (which paints nothing) 16 px square in the holder.
struct Stack {
  Box* card;
  Box* row;
  QWidget* holder;
  QWidget* probe;
};

Stack build(QWidget* window, const BoxLook& row) {
  // Qt's parent chain owns all four widgets, so they go with the window and Stack only borrows
  // them.
  auto* card = new Box(card_look(), window);
  card->setGeometry(20, 20, 400, 120);
  auto* row_box = new Box(row, card);
  row_box->setGeometry(0, 30, 400, 44);
  auto* holder = new QWidget(row_box);
  holder->setGeometry(100, 8, 28, 28);
  auto* probe = new QWidget(holder);
  // The offsets add up to 126, 64 in the window: 20 + 0 + 100 + 6 across and 20 + 30 + 8 + 6 down.
  // That is clear of borders and corners.
  probe->setGeometry(6, 6, 16, 16);
  return {card, row_box, holder, probe};
}

struct Case {
  const char* name;
  std::function<void(Stack&)> change;
  // True when a colour is expected, false when the answer must be empty.
  bool flat;
};

TEST(FlatBackdrop, IsTheColourPaintedBeneathOrNothingWhereMoreIsPainted) {
  const std::vector<Case> cases = {
      {"translucent row with a shadow over the card", [](Stack&) {}, true},
      {"a row that paints nothing", [](Stack& s) { s.row->set_look({}); }, true},
      {"a gradient",
       [](Stack& s) {
         BoxLook look = row_look();
         look.fill = Fill{Role::panel, Role::raised};
         s.row->set_look(look);
       },
       false},
      {"on the row's border",
       [](Stack& s) {
         BoxLook look = row_look();
         look.border = Role::border;
         s.row->set_look(look);
         // Puts the probe at the top edge of the row, across its border.
         s.holder->move(100, 0);
         s.probe->move(6, 0);
       },
       false},
      {"on the left bar of a row that paints nothing else",
       [](Stack& s) {
         BoxLook look;
         look.left_bar = Role::ok;
         s.row->set_look(look);
         s.row->move(20, 30);
         s.holder->move(0, 8);
         // The bar covers columns 0 to 2 of the row, so a probe at x = 2 still touches it, while
         // one at x = 3, as in the next case, does not.
         s.probe->move(2, 6);
       },
       false},
      {"beside the row's left bar",
       [](Stack& s) {
         BoxLook look = row_look();
         look.left_bar = Role::ok;
         s.row->set_look(look);
         s.row->move(20, 30);
         s.holder->move(0, 8);
         s.probe->move(3, 6);
       },
       true},
      {"in the card's rounded corner",
       [](Stack& s) {
         s.row->move(0, 0);
         s.holder->move(0, 0);
         // All three offsets are 0, so the probe sits in the card's corner, which is rounded by 12
         // px.
         s.probe->move(0, 0);
       },
       false},
      {"a styled container between",
       [](Stack& s) { s.holder->setStyleSheet("background: #ff0000;"); }, false},
      {"a sibling stacked below",
       [](Stack& s) {
         auto* below = new QWidget(s.holder);
         // The sibling paints nothing, yet lying under the probe is enough for the answer to be
         // empty.
         below->setGeometry(0, 0, 28, 28);
         below->lower();
       },
       false},
      {"no opaque layer down to the window",
       [](Stack& s) {
         BoxLook look = card_look();
         // At half opacity the card lets the window show through, so no layer settles the colour.
         look.fill = Fill{style::Ink{Role::panel, 0.5}};
         s.card->set_look(look);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Themed themed;
    Stack stack = build(&themed.window, row_look());
    c.change(stack);
    themed.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&themed.window));

    const std::optional<QColor> backdrop = widgets::flat_backdrop(*stack.probe);
    ASSERT_EQ(backdrop.has_value(), c.flat);
    if (!backdrop) continue;
    const QImage painted = themed.window.grab().toImage();
    // The centre of a 16 px square is 7, 7 in Qt's integer rectangles, so the unmoved probe is
    // sampled at 133, 71.
    const QPoint centre = stack.probe->mapTo(&themed.window, stack.probe->rect().center());
    // The mask drops the alpha byte, which is checked on its own in the next line.
    EXPECT_EQ(backdrop->rgb() & 0xffffff, rgb_at(painted, centre.x(), centre.y()));
    EXPECT_EQ(backdrop->alpha(), 255);
  }
}

}  // namespace
