/*
 * Checks the pager's text, which of its controls react, and which page a click asks for. kCases
 * describes pager states with their expected outcome, and Shown builds a visible pager for one of
 * them and records the requested pages in asked. One test reads the controls, another clicks them,
 * and the last changes the state of an existing pager.
 */
#include "ui/widgets/pager.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "themed.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/controls.hpp"

namespace {

// page counts from 0, while the text shows page + 1. prev_live and next_live say whether the
// arrows should react.
struct PagerCase {
  const char* name;
  std::uint64_t page, count;
  bool more, latest;
  const char* text;
  bool prev_live, next_live;
};

// Previous is live when page > 0, next when page + 1 < count or more is set. A count of 0 still
// reads "1 / 1".
const PagerCase kCases[] = {
    {"first of three", 0, 3, false, false, "1 / 3", false, true},
    {"middle", 1, 3, false, true, "2 / 3", true, true},
    {"last known", 2, 3, false, true, "3 / 3", true, false},
    {"last with more", 2, 3, true, false, "3 / 3+", true, true},
    {"no pages", 0, 0, false, true, "1 / 1", false, false},
};

struct Shown {
  Themed themed;
  widgets::Pager* pager;
  std::vector<std::uint64_t> asked;

  explicit Shown(const PagerCase& c) {
    pager = widgets::pager("act-pager", "共 3 页", c.page, c.count, c.more, c.latest,
                           [this](std::uint64_t p) { asked.push_back(p); });
    pager->setParent(&themed.window);
    pager->resize(600, 48);
    themed.window.show();
  }
  template <class W>
  W* find(const char* id) {
    return pager->findChild<W*>(id);
  }
};

TEST(Pager, PageTextAndWhichControlsLive) {
  for (const PagerCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Shown shown(c);
    EXPECT_EQ(shown.pager->page_text(), c.text);
    auto* prev = shown.find<widgets::IconButton>("act-pager-prev");
    auto* next = shown.find<widgets::IconButton>("act-pager-next");
    ASSERT_TRUE(prev && next);
    EXPECT_EQ(!prev->inert(), c.prev_live);
    EXPECT_EQ(!next->inert(), c.next_live);
    EXPECT_DOUBLE_EQ(prev->opacity(), c.prev_live ? 1.0 : 0.35) << "the pager dims to 0.35";
    EXPECT_EQ(prev->cursor().shape(), c.prev_live ? Qt::PointingHandCursor : Qt::ArrowCursor);
    auto* latest = shown.find<widgets::Button>("act-pager-latest");
    // The button exists only when requested, and on page 0 it is shown but not live, as in "no
    // pages".
    EXPECT_EQ(latest != nullptr, c.latest);
    if (latest) {
      EXPECT_EQ(latest->el().is_live(), c.page != 0);
    }
  }
}

TEST(Pager, ClicksAskForTheNeighbouringPagesAndDisabledOnesAskNothing) {
  for (const PagerCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Shown shown(c);
    std::vector<std::uint64_t> expected;
    QTest::mouseClick(shown.find<QWidget>("act-pager-prev"), Qt::LeftButton);
    // Disabled arrows add nothing. For "middle", on page 1, the three clicks ask for 0, 2 and 0.
    if (c.prev_live) expected.push_back(c.page - 1);
    QTest::mouseClick(shown.find<QWidget>("act-pager-next"), Qt::LeftButton);
    if (c.next_live) expected.push_back(c.page + 1);
    if (auto* latest = shown.find<QWidget>("act-pager-latest")) {
      QTest::mouseClick(latest, Qt::LeftButton);
      if (c.page != 0) expected.push_back(0);
    }
    EXPECT_EQ(shown.asked, expected);
  }
}

TEST(Pager, NewStateAppliesInPlaceAndCallbacksUseIt) {
  Shown shown(kCases[0]);
  shown.pager->set_state("共 9 条", 4, 9, false);
  EXPECT_EQ(shown.pager->page_text(), "5 / 9");
  QTest::mouseClick(shown.find<QWidget>("act-pager-prev"), Qt::LeftButton);
  QTest::mouseClick(shown.find<QWidget>("act-pager-next"), Qt::LeftButton);
  // A click only asks and leaves the page at 4, so next gives 5 even after previous was clicked.
  // Callbacks still using the initial page 0 would not give 3.
  EXPECT_EQ(shown.asked, (std::vector<std::uint64_t>{3, 5}));
}

}  // namespace
