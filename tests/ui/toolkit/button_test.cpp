/*
 * Checks the push button from its colour and size tables through to its painted pixels and its
 * response to being triggered. The table tests call btn_colours and btn_metrics directly, and
 * widgets built through BtnEl are then grabbed, measured or triggered to see that they follow.
 * kTriggers is shared by the live, disabled, loading and handler-less cases, so a way of
 * triggering added there is tried on all of them. Each test makes its Themed before it renders a
 * button, and the themed window owns the buttons placed in it.
 */
#include "ui/widgets/button.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "themed.hpp"
#include "ui/widgets/spinner.hpp"

namespace {

using style::Pal;
using widgets::BtnEl;
using widgets::BtnKind;

// QColor::rgb() sets the alpha byte to 0xff, so the mask leaves a plain 0xRRGGBB to compare with
// the table. Alpha is lost here and has to be checked apart.
std::uint32_t rgb(const style::Hsla& c) { return style::to_qcolor(c).rgb() & 0xffffff; }

// Expected colours without their alpha. Equal top and bottom values, as in the secondary rows,
// mean a flat fill.
struct WorkedColours {
  const char* name;
  bool dark;
  BtnKind kind;
  std::uint32_t top, bottom, border, hover_top, hover_bottom, text;
};

TEST(Button, WorkedColoursOfEachKind) {
  const WorkedColours rows[] = {
      {"dark primary", true, BtnKind::Primary, 0x6f9aff, 0x5b8cff, 0x4970cc, 0x7ca3ff, 0x6694ff,
       0xffffff},
      {"light danger", false, BtnKind::Danger, 0xdb5b5b, 0xd64545, 0xab3737, 0xde6a6a, 0xd95252,
       0xffffff},
      {"dark secondary", true, BtnKind::Secondary, 0x15181e, 0x15181e, 0xffffff, 0x222730, 0x222730,
       0xe8eaef},
      {"light secondary", false, BtnKind::Secondary, 0xffffff, 0xffffff, 0x0f172a, 0xeef0f4,
       0xeef0f4, 0x171b22},
  };
  for (const WorkedColours& row : rows) {
    SCOPED_TRACE(row.name);
    const auto c = widgets::btn_colours(row.kind, row.dark ? Pal::dark() : Pal::light());
    EXPECT_EQ(rgb(c.top), row.top);
    EXPECT_EQ(rgb(c.bottom), row.bottom);
    EXPECT_EQ(rgb(c.border), row.border);
    EXPECT_EQ(rgb(c.hover_top), row.hover_top);
    EXPECT_EQ(rgb(c.hover_bottom), row.hover_bottom);
    EXPECT_EQ(rgb(c.text), row.text);
    EXPECT_EQ(c.shadow, row.kind != BtnKind::Secondary);
  }
  // The table sees this border only as 0xffffff, so a solid white one would pass there; its alpha
  // is pinned here.
  EXPECT_FLOAT_EQ(widgets::btn_colours(BtnKind::Secondary, Pal::dark()).border.a, 0.13f);
}

TEST(Button, PaintsItsGradientTopToBottomInBothThemes) {
  for (bool dark : {false, true}) {
    for (BtnKind kind : {BtnKind::Primary, BtnKind::Danger}) {
      Themed themed(dark);
      auto* button = BtnEl("b", "保存").kind(kind).render();
      button->setParent(&themed.window);
      button->adjustSize();
      const QImage image = button->grab().toImage();
      const auto c = widgets::btn_colours(kind, style::pal());
      const int x = image.width() / 2;
      // Just inside the border at the top and at the bottom of the body.
      const QColor top = image.pixelColor(x, 2), bottom = image.pixelColor(x, image.height() - 4);
      const QColor want_top = style::to_qcolor(c.top), want_bottom = style::to_qcolor(c.bottom);
      // The sampled rows lie a little way into the gradient, so they miss its end colours
      // slightly. In the dark primary button red falls from 0x6f (111) to 0x5b (91), so a
      // tolerance of 6 still tells top from bottom.
      EXPECT_NEAR(top.red(), want_top.red(), 6) << dark;
      EXPECT_NEAR(bottom.red(), want_bottom.red(), 6) << dark;
      EXPECT_NEAR(bottom.blue(), want_bottom.blue(), 6) << dark;
    }
  }
}

// With both flags set, small decides the text size (12) while full width decides the paddings and
// the radius (10, 14 and 9).
struct Size {
  const char* name;
  bool small, full;
  int text_px, pad_v, pad_h, radius;
};

TEST(Button, SizesFollowTheSmallAndFullWidthFlags) {
  const Size sizes[] = {
      {"normal", false, false, 13, 7, 14, 9},
      {"small", true, false, 12, 4, 10, 8},
      {"full width", false, true, 14, 10, 14, 9},
      {"small and full width", true, true, 12, 10, 14, 9},
  };
  Themed themed;
  auto* layout = new QHBoxLayout(&themed.window);
  for (const Size& s : sizes) {
    SCOPED_TRACE(s.name);
    const widgets::BtnMetrics m = widgets::btn_metrics(s.small, s.full);
    EXPECT_EQ(m.text_px, s.text_px);
    EXPECT_EQ(m.pad_v, s.pad_v);
    EXPECT_EQ(m.pad_h, s.pad_h);
    EXPECT_EQ(m.radius, s.radius);
    EXPECT_EQ(m.icon_px(), s.text_px + 2);
    EXPECT_EQ(m.spinner_px(), s.text_px + 1);

    auto* button = BtnEl("b", "保存").small(s.small).full_width(s.full).render();
    EXPECT_EQ(button->font().pixelSize(), s.text_px);
    const int line = QFontMetrics(button->font()).height();
    // The height is one text line, both vertical paddings and 3 px more: line + 17 for a normal
    // button, line + 11 for a small one. The line is measured in the button's own font, so the
    // check does not depend on which font the platform supplies.
    EXPECT_EQ(button->sizeHint().height(), line + 2 * s.pad_v + 2 + 1);
    EXPECT_EQ(button->sizePolicy().horizontalPolicy(),
              s.full ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    layout->addWidget(button);
  }
}

TEST(Button, FullWidthTakesTheWholeRow) {
  Themed themed;
  auto* layout = new QHBoxLayout(&themed.window);
  // Default layout margins would make the button narrower than the window and fail the width
  // check.
  layout->setContentsMargins(0, 0, 0, 0);
  auto* button = BtnEl("b", "登录").full_width().render();
  layout->addWidget(button);
  themed.window.show();
  EXPECT_EQ(button->width(), themed.window.width());
}

// Every way of triggering a button: mouse, keys, programmatic clicks and the accessibility press
// action.
struct Trigger {
  const char* name;
  // Must return only when the click is over, because the tests read the handler's count straight
  // after it.
  std::function<void(widgets::Button*)> run;
};

const Trigger kTriggers[] = {
    {"mouse", [](widgets::Button* b) { QTest::mouseClick(b, Qt::LeftButton); }},
    {"space", [](widgets::Button* b) { QTest::keyClick(b, Qt::Key_Space); }},
    {"return", [](widgets::Button* b) { QTest::keyClick(b, Qt::Key_Return); }},
    {"enter", [](widgets::Button* b) { QTest::keyClick(b, Qt::Key_Enter); }},
    {"click()", [](widgets::Button* b) { b->click(); }},
    {"animateClick()",
     [](widgets::Button* b) {
       // animateClick() returns while the button is still down, so without the wait the count
       // would be read too early. For a button that never goes down the wait ends at once.
       b->animateClick();
       // The click lands when the animation lets the button up.
       EXPECT_TRUE(QTest::qWaitFor([b] { return !b->isDown(); }, 5000));
     }},
    {"accessibility press",
     [](widgets::Button* b) {
       QAccessible::queryAccessibleInterface(b)->actionInterface()->doAction(
           QAccessibleActionInterface::pressAction());
     }},
};

TEST(Button, DisabledAndLoadingButtonsCannotBeTriggeredAtAll) {
  struct Case {
    const char* name;
    bool disabled, loading;
  };
  for (const Case& c :
       {Case{"disabled", true, false}, Case{"loading", false, true}, Case{"both", true, true}}) {
    SCOPED_TRACE(c.name);
    Themed themed;
    int calls = 0;
    auto* button = BtnEl("b", "删除")
                       .disabled(c.disabled)
                       .loading(c.loading)
                       .on_click([&calls] { ++calls; })
                       .render();
    button->setParent(&themed.window);
    themed.window.show();
    for (const Trigger& trigger : kTriggers) {
      SCOPED_TRACE(trigger.name);
      trigger.run(button);
      // The count is not reset between triggers, so the first trigger that gets through also fails
      // the checks after it.
      EXPECT_EQ(calls, 0);
    }
    EXPECT_EQ(button->cursor().shape(), Qt::ForbiddenCursor);
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    const QAccessible::State state = QAccessible::queryAccessibleInterface(button)->state();
    EXPECT_TRUE(state.disabled);
    // Loading alone also reports disabled, but busy is reported only when loading is set.
    EXPECT_EQ(bool(state.busy), c.loading);
  }
}

TEST(Button, LiveButtonRunsOnlyItsLastHandlerForEachTrigger) {
  Themed themed;
  int first = 0, second = 0;
  auto* button =
      BtnEl("b", "保存").on_click([&first] { ++first; }).on_click([&second] { ++second; }).render();
  button->setParent(&themed.window);
  themed.window.show();
  button->setFocus();
  for (const Trigger& trigger : kTriggers) {
    SCOPED_TRACE(trigger.name);
    // Comparing with the count before this trigger catches one that runs the handler twice as well
    // as one that misses it.
    const int before = second;
    trigger.run(button);
    EXPECT_EQ(second, before + 1);
  }
  EXPECT_EQ(first, 0);
  EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
}

TEST(Button, ButtonWithoutHandlerIsStillLiveAndDoesNothing) {
  Themed themed;
  auto* button = BtnEl("b", "保存").render();
  button->setParent(&themed.window);
  themed.window.show();
  for (const Trigger& trigger : kTriggers) trigger.run(button);
  EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
}

TEST(Button, LoadingShowsItsSpinnerInPlaceOfTheIcon) {
  Themed themed;
  auto* button = BtnEl("save", "保存").icon(style::Icon::check).small().render();
  button->setParent(&themed.window);
  themed.window.show();
  EXPECT_EQ(button->findChild<widgets::Spinner*>(), nullptr);

  // set_el gives the existing widget a new description, so the spinner has to appear and go within
  // the same button.
  button->set_el(BtnEl("save", "保存").icon(style::Icon::check).small().loading());
  auto* spinner = button->findChild<widgets::Spinner*>("save-spin");
  ASSERT_NE(spinner, nullptr);
  EXPECT_TRUE(spinner->isVisible());
  // Small text is 12 px and the spinner is one pixel larger, hence 13.
  EXPECT_EQ(spinner->width(), 13);
  EXPECT_TRUE(button->rect().contains(spinner->geometry()));

  button->set_el(BtnEl("save", "保存").icon(style::Icon::check).small());
  EXPECT_EQ(button->findChild<widgets::Spinner*>(), nullptr);
}

TEST(Button, HandlerMayReplaceItsOwnButton) {
  Themed themed;
  auto* layout = new QHBoxLayout(&themed.window);
  // Declared before the builder so that the handler can capture it by reference and see the final
  // pointer.
  widgets::Button* button = nullptr;
  int calls = 0;
  button = BtnEl("b", "刷新")
               .on_click([&] {
                 ++calls;
                 // The button is destroyed while its own click() is still running, so nothing that
                 // runs after the handler returns may touch the button.
                 delete button;
                 button = nullptr;
               })
               .render();
  layout->addWidget(button);
  themed.window.show();
  button->click();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(button, nullptr);
}

}  // namespace
