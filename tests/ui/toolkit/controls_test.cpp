/*
 * Exercises the smaller controls, modals, links, pills, callouts and boxes, by clicking them,
 * reading their look and accessibility state, or sampling painted pixels. Selection and on/off
 * state belong to the caller: a click only reports, and the control changes when it is given new
 * state. Modals are put together in a fixed order: modal() makes the parts, the body and footer
 * are filled, set_content joins dialog and overlay, and the overlay is then given its parent.
 * Widgets placed in the themed window are freed with it, while those left without a parent are
 * deleted by the test.
 */
#include "ui/widgets/controls.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "support/painted.hpp"
#include "support/ui_runtime.hpp"
#include "themed.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/icon_view.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/link.hpp"
#include "ui/widgets/modal.hpp"
#include "ui/widgets/overlay.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace {

enum class Filter { All, Command, File };

TEST(Segmented, ItemsAreNumberedByPositionAndEveryClickReportsItsValue) {
  Themed themed;
  std::vector<Filter> chosen;
  const std::vector<widgets::SegmentItem<Filter>> items = {
      {"全部", Filter::All, style::Icon::none, "12"},
      {"命令", Filter::Command, style::Icon::terminal, std::nullopt},
      {"文件", Filter::File, style::Icon::file, std::nullopt},
  };
  auto* bar = widgets::segmented<Filter>(
      "act-filter", items, Filter::Command, [&](Filter f) { chosen.push_back(f); }, true);
  bar->setParent(&themed.window);
  themed.window.show();

  ASSERT_EQ(bar->buttons().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // The id is the prefix and the position, so act-filter-1 is the second item whatever its value
    // is. Position 1 holds Filter::Command, the value passed as current.
    auto* item = bar->findChild<widgets::SegmentButton*>(QStringLiteral("act-filter-%1").arg(i));
    ASSERT_NE(item, nullptr) << i;
    EXPECT_EQ(item->selected(), i == 1);
  }
  // The first click lands on the item that is already selected, and it must be reported like the
  // others.
  QTest::mouseClick(bar->findChild<QWidget*>("act-filter-1"), Qt::LeftButton);
  QTest::mouseClick(bar->findChild<QWidget*>("act-filter-2"), Qt::LeftButton);
  QTest::mouseClick(bar->findChild<QWidget*>("act-filter-0"), Qt::LeftButton);
  EXPECT_EQ(chosen, (std::vector<Filter>{Filter::Command, Filter::File, Filter::All}));
  // The control keeps no selection of its own: the caller renders the new value.
  EXPECT_TRUE(bar->buttons()[1]->selected());
}

TEST(Segmented, NoMatchingValueSelectsNothingAndPrefixesKeepIdsApart) {
  Themed themed;
  const std::vector<widgets::SegmentItem<int>> items = {{"一", 1}, {"二", 2}};
  // The value 7 matches neither 1 nor 2, so no item may be selected, not even the first as a
  // fallback. The last argument is false here and true for the other strip, which makes this one
  // the compact strip.
  auto* a = widgets::segmented<int>(
      "mem-tab", items, 7, [](int) {}, false);
  auto* b = widgets::segmented<int>(
      "theme", items, 2, [](int) {}, true);
  a->setParent(&themed.window);
  b->setParent(&themed.window);
  for (auto* button : a->buttons()) EXPECT_FALSE(button->selected());
  EXPECT_TRUE(b->buttons()[1]->selected());
  EXPECT_NE(themed.window.findChild<QWidget*>("mem-tab-0"), nullptr);
  EXPECT_NE(themed.window.findChild<QWidget*>("theme-0"), nullptr);
  // The compact strip is smaller than the normal one.
  EXPECT_LT(a->buttons()[0]->sizeHint().height(), b->buttons()[0]->sizeHint().height());
}

TEST(Switch, ReportsClicksOnlyWhileEnabledAndShowsItsStateToAssistiveTechnology) {
  Themed themed;
  auto* on = widgets::toggle_switch("allow-commands", true, false);
  auto* off_disabled = widgets::toggle_switch("auto-start", false, true);
  on->setParent(&themed.window);
  off_disabled->move(0, 40);
  off_disabled->setParent(&themed.window);
  themed.window.show();
  // The spies are attached before the first click, since a spy records only what is emitted after
  // it is made.
  QSignalSpy on_clicks(on, &widgets::Mark::activated);
  QSignalSpy off_clicks(off_disabled, &widgets::Mark::activated);

  QTest::mouseClick(on, Qt::LeftButton);
  QTest::mouseClick(off_disabled, Qt::LeftButton);
  // A programmatic click must be stopped as well, not just the mouse.
  off_disabled->click();
  EXPECT_EQ(on_clicks.count(), 1);
  EXPECT_EQ(off_clicks.count(), 0);
  // A click does not flip the switch by itself; the caller renders the new state.
  EXPECT_TRUE(on->on());

  EXPECT_EQ(on->size(), QSize(38, 22));
  EXPECT_EQ(on->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(off_disabled->cursor().shape(), Qt::ForbiddenCursor);
  QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(on);
  EXPECT_EQ(a11y->role(), QAccessible::CheckBox);
  EXPECT_TRUE(a11y->state().checked);
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(off_disabled)->state().checked);

  // This is how a caller renders new state. Assistive technology must see the change on the same
  // widget without its being rebuilt.
  on->set_state(false, false);
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(on)->state().checked);
}

TEST(Switch, TrackAndKnobFollowTheOnFlag) {
  Themed themed(true);
  auto* on = widgets::toggle_switch("s-on", true, false);
  auto* off = widgets::toggle_switch("s-off", false, false);
  on->setParent(&themed.window);
  off->setParent(&themed.window);
  const QImage on_image = on->grab().toImage(), off_image = off->grab().toImage();
  // The knob is white on the right when on and on the left when off.
  EXPECT_EQ(rgb_at(on_image, 27, 11), 0xffffffu);
  EXPECT_NE(rgb_at(on_image, 11, 11), 0xffffffu);
  EXPECT_EQ(rgb_at(off_image, 11, 11), 0xffffffu);
  EXPECT_NE(rgb_at(off_image, 27, 11), 0xffffffu);
  // On, the track is the accent near its bottom.
  EXPECT_EQ(on_image.pixelColor(5, 19).blue(), 255);
}

TEST(Marks, DisabledCheckboxIgnoresClicks) {
  Themed themed;
  auto* live = widgets::checkbox(false, false);
  auto* dead = widgets::checkbox(true, true);
  live->setParent(&themed.window);
  dead->setParent(&themed.window);
  // Moved below the live checkbox so that the two do not overlap.
  dead->move(0, 30);
  themed.window.show();
  QSignalSpy live_clicks(live, &widgets::Mark::activated);
  QSignalSpy dead_clicks(dead, &widgets::Mark::activated);
  QTest::mouseClick(live, Qt::LeftButton);
  QTest::mouseClick(dead, Qt::LeftButton);
  EXPECT_EQ(live_clicks.count(), 1);
  EXPECT_EQ(dead_clicks.count(), 0);
}

TEST(Modal, OverlayCoversItsParentAndSwallowsClicksBeneathIt) {
  Themed themed;
  int clicks = 0;
  auto* beneath = widgets::BtnEl("under", "下面").on_click([&] { ++clicks; }).render();
  beneath->setParent(&themed.window);
  beneath->move(10, 10);
  auto parts = widgets::modal("confirm", style::Icon::trash, true, "删除项目?", "不可撤销");
  widgets::modal_footer(parts, {widgets::BtnEl("no", "取消").render()});
  parts.overlay->set_content(parts.dialog);
  parts.overlay->setParent(&themed.window);
  themed.window.show();
  EXPECT_EQ(parts.overlay->geometry(), themed.window.rect());
  // The dialog may be narrower while the window is small. Once the window is 900 px wide it has to
  // be exactly 440.
  EXPECT_LE(parts.dialog->width(), 440);

  QTest::mouseClick(&themed.window, Qt::LeftButton, {}, beneath->geometry().center());
  EXPECT_EQ(clicks, 0);
  // The overlay is a plain child with no layout to stretch it, so it has to follow its parent's
  // new size by itself.
  themed.window.resize(900, 700);
  EXPECT_EQ(parts.overlay->geometry(), themed.window.rect());
  EXPECT_EQ(parts.dialog->width(), 440);
}

// With room for all of it, the dialog is as tall as its header, its whole body and its footer:
// the question between the title and the buttons shows in full and the body does not scroll.
TEST(Modal, DialogHeightHoldsTheWholeBodyInALargeWindow) {
  Themed themed;
  themed.window.resize(1120, 760);
  auto parts = widgets::modal("confirm", style::Icon::info, false, "升级到新等级?", std::nullopt);
  QLabel* question = widgets::plain_label(
      "升级后每月的用量上限会提高，费用从下个账单周期开始按新等级计算，现有记录都会保留。");
  question->setObjectName("question");
  // A wrapped label's height depends on its width, so the dialog must work out its height from the
  // width the text really gets. A height taken from another width could cut off the last lines.
  question->setWordWrap(true);
  parts.body_layout->addWidget(question);
  auto* details = new QWidget;
  details->setObjectName("details");
  details->setFixedHeight(160);
  parts.body_layout->addWidget(details);
  QWidget* yes = widgets::BtnEl("yes", "升级").render();
  widgets::modal_footer(parts, {yes});
  parts.overlay->set_content(parts.dialog);
  parts.overlay->setParent(&themed.window);
  themed.window.show();
  test_support::process_ui_events();

  for (QWidget* part : {static_cast<QWidget*>(question), details, yes}) {
    // visibleRegion() leaves out whatever an ancestor clips, so it equals the full rectangle only
    // when no edge of the part is cut off.
    EXPECT_EQ(part->visibleRegion(), QRegion(part->rect()))
        << part->objectName().toStdString() << " is cut";
  }
  // Only direct children are searched, so a scroll area placed deeper inside the body could not be
  // mistaken for the dialog's own.
  auto* body = parts.dialog->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(body, nullptr);
  // A scroll range that ends at 0 means the content fits its viewport.
  EXPECT_EQ(body->verticalScrollBar()->maximum(), 0);
}

TEST(Modal, BackdropFollowsOnlyTheDarkFlag) {
  for (bool dark : {false, true}) {
    Themed themed(dark);
    auto parts = widgets::modal("m", style::Icon::info, false, "标题", std::nullopt);
    parts.overlay->set_content(parts.dialog);
    parts.overlay->setParent(&themed.window);
    themed.window.show();
    const QImage image = themed.window.grab().toImage();
    // The corner lies outside the centred dialog, so only the backdrop and the window beneath it
    // show there.
    const QColor corner = image.pixelColor(2, 2);
    // The backdrop over the window's panel colour.
    const QColor panel = style::to_qcolor(style::pal()[style::Role::panel]);
    const QColor tint = dark ? QColor(0x06, 0x08, 0x0c) : QColor(0x0f, 0x17, 0x2a);
    const double a = dark ? 0x8c / 255.0 : 0x4d / 255.0;
    // Ordinary blending of the tint over the panel. In the dark theme a is 140/255, about 0.55, so
    // red is 0.45 of the panel's plus 6 * 0.55, about 3. In the light theme a is 77/255, about
    // 0.30, so red is 0.70 of the panel's plus 15 * 0.30, about 5. The tolerance of 2 absorbs
    // rounding.
    EXPECT_NEAR(corner.red(), panel.red() * (1 - a) + tint.red() * a, 2) << dark;
  }
}

TEST(Links, AreLinksToAssistiveTechnologyAndReportPresses) {
  Themed themed;
  auto* link = widgets::link("docs", "查看文档");
  link->setParent(&themed.window);
  themed.window.show();
  QSignalSpy clicks(link, &widgets::Link::clicked);
  QTest::mouseClick(link, Qt::LeftButton);
  QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(link);
  EXPECT_EQ(a11y->role(), QAccessible::Link);
  a11y->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // One from the mouse and one from the accessibility press action, which must arrive through the
  // same signal.
  EXPECT_EQ(clicks.count(), 2);
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
}

TEST(IconButtons, TooltipShowsItsCharactersLiterally) {
  Themed themed;
  auto* button = widgets::icon_btn("copy", style::Icon::copy, "<b>复制</b>");
  button->setParent(&themed.window);
  EXPECT_EQ(button->size(), QSize(32, 32));
  // Qt shows a tooltip that looks like HTML as rich text, so the angle brackets have to be escaped
  // for the reader to see them as typed.
  EXPECT_TRUE(button->toolTip().contains("&lt;b&gt;")) << button->toolTip().toStdString();
  EXPECT_FALSE(button->toolTip().contains("<b>"));
}

TEST(Pills, NeutralPillUsesThePlainBorderAndDotComesFirst) {
  Themed themed;
  auto* pill = widgets::status_pill("未连接", style::Tone::Neutral, true);
  const widgets::BoxLook& look = pill->look();
  EXPECT_EQ(look.border, style::Ink(style::Role::border));
  EXPECT_EQ(look.fill->top, style::Ink(style::Role::raised));
  auto* ok = widgets::status_pill("在线", style::Tone::Ok, false);
  // Other tones tint the border with their own colour, here ok at 0.22 alpha, where the neutral
  // pill takes the plain border role.
  EXPECT_EQ(ok->look().border, style::Ink(style::Role::ok, 0.22f));
  // The dot precedes the label.
  auto* layout = pill->layout();
  // The items are dereferenced by index below, so a wrong count has to end the test here.
  ASSERT_EQ(layout->count(), 2);
  EXPECT_NE(qobject_cast<widgets::Box*>(layout->itemAt(0)->widget()), nullptr);
  EXPECT_EQ(qobject_cast<QLabel*>(layout->itemAt(1)->widget())->text(), "未连接");
  // Neither pill was given a parent, so nothing else would free them.
  delete pill;
  delete ok;
}

TEST(Callouts, NeutralLooksLikeInfoAndOkShowsTheInfoIcon) {
  Themed themed;
  auto* neutral = widgets::callout(style::Tone::Neutral, QString("提示"), nullptr);
  auto* info = widgets::callout(style::Tone::Info, QString("提示"), nullptr);
  auto* ok = widgets::callout(style::Tone::Ok, QString("好了"), nullptr);
  auto* err = widgets::callout(style::Tone::Err, QString("失败"), nullptr);
  EXPECT_EQ(neutral->look().fill->top, info->look().fill->top);
  EXPECT_EQ(neutral->look().border, info->look().border);
  EXPECT_EQ(err->look().border, style::Ink(style::Role::err, 0.32f));
  auto icon_of = [](widgets::Box* box) { return box->findChild<widgets::IconView*>()->icon(); };
  EXPECT_EQ(icon_of(ok), style::Icon::info);
  EXPECT_EQ(icon_of(err), style::Icon::alert);
  // The ok callout borrows the info icon but keeps its own colour, so the tone can still be told
  // apart.
  EXPECT_EQ(ok->findChild<widgets::IconView*>()->ink(), style::Ink(style::Role::ok));
  for (auto* w : {neutral, info, ok, err}) delete w;
}

// Callouts stacked in a column are kept apart by the margin below each.
TEST(Callouts, LeaveTheirBottomMarginUnpainted) {
  Themed themed;
  std::unique_ptr<widgets::Box> box(widgets::callout(style::Tone::Warn, QString("提示"), nullptr));
  // Taking the hinted height leaves no spare space, so the margin has to be part of the size hint
  // and falls on the last rows of the image.
  box->resize(320, box->sizeHint().height());
  const QImage image = test_support::painted_alone(*box);
  ASSERT_EQ(box->look().margin_bottom, 14);
  // With an image 60 rows high, rows 46 to 59 must be clear and row 45, checked after the loop,
  // must be painted. Together they fix the margin at exactly 14: neither painted into nor wider
  // than stated.
  for (int y = image.height() - 14; y < image.height(); ++y) {
    EXPECT_TRUE(test_support::row_is_clear(image, y)) << "row " << y << " of " << image.height();
  }
  EXPECT_FALSE(test_support::row_is_clear(image, image.height() - 15))
      << "the callout's own bottom edge";
}

// What the children of a clipping box paint stays inside its rounded box.
TEST(Boxes, AClippingBoxKeepsItsChildrenInsideItsRoundedBox) {
  Themed themed;
  widgets::BoxLook look;
  look.fill = widgets::Fill{style::Role::panel};
  look.border = style::Role::border;
  look.radius = 14;
  look.margin_bottom = 16;
  look.clip = true;
  widgets::Box box(look);
  auto* child = new QWidget;
  // A plain widget does not fill its background by default. Filled with red it has square corners,
  // which would show outside the rounded ones if the box did not clip.
  child->setAutoFillBackground(true);
  QPalette red = child->palette();
  red.setColor(QPalette::Window, Qt::red);
  child->setPalette(red);
  widgets::vbox(&box, 0, {0, 0, 0, 0})->addWidget(child);
  // The height is a 100 px box and its 16 px bottom margin. The rounded box therefore ends at row
  // 99, where the lower corners are sampled, and row 108 lies within the margin.
  box.resize(200, 116);
  box.show();
  test_support::process_ui_events();
  const QImage image = test_support::painted_alone(box);
  for (const QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 99), QPoint(199, 99)}) {
    EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
  }
  EXPECT_TRUE(test_support::row_is_clear(image, 108)) << "the bottom margin";
  EXPECT_EQ(image.pixelColor(100, 50), QColor(Qt::red));
  EXPECT_NE(image.pixelColor(100, 0), QColor(Qt::red)) << "the border is drawn over the child";
}

// The bar runs down the left edge under the rule, also when only a part beside it is repainted.
TEST(Boxes, ALeftBarRunsDownTheLeftEdgeBelowTheTopRule) {
  Themed themed;
  widgets::BoxLook look;
  look.fill = widgets::Fill{style::Role::panel};
  look.border = style::Role::border;
  // With only the top side drawn, the rule takes row 0 and the bar starts at row 1.
  look.border_sides = widgets::kTop;
  look.left_bar = style::Role::accent;
  widgets::Box box(look);
  box.resize(200, 40);
  const style::Pal& p = style::pal();
  const std::uint32_t accent = style::to_qcolor(p[style::Role::accent]).rgb() & 0xffffff;
  const std::uint32_t panel = style::to_qcolor(p[style::Role::panel]).rgb() & 0xffffff;
  const QImage whole = test_support::painted_alone(box);
  EXPECT_NE(rgb_at(whole, 1, 0), accent) << "the rule stays above the bar";
  // The first, a middle and the last row under the rule. The bar covers columns 0 to 2, and the
  // panel begins at column 3.
  for (const int y : {1, 20, 39}) {
    EXPECT_EQ(rgb_at(whole, 0, y), accent) << y;
    EXPECT_EQ(rgb_at(whole, 2, y), accent) << y;
    EXPECT_EQ(rgb_at(whole, 3, y), panel) << y;
  }
  // The part begins at column 2, so it holds only the last column of the bar. A bar placed from
  // the edge of the repainted part instead of the box would spill over column 3.
  const QRect part(2, 10, 20, 10);
  QImage repainted(box.size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels until it is filled.
  repainted.fill(Qt::transparent);
  // The target offset equals the part's own corner, so a pixel has the same coordinates here as in
  // the whole image. DrawChildren without DrawWindowBackground keeps the window's background out
  // of the result.
  box.render(&repainted, part.topLeft(), QRegion(part), QWidget::DrawChildren);
  EXPECT_EQ(rgb_at(repainted, 2, 15), accent);
  EXPECT_EQ(rgb_at(repainted, 3, 15), panel);
}

// A small repaint well inside a box (a ticking time, a spinner) looks as the whole box painted.
TEST(Boxes, APartRepaintedInsideTheBoxLooksAsTheWholeBoxPainted) {
  Themed themed;
  widgets::BoxLook look;
  look.fill = widgets::Fill{style::Role::panel, style::Role::accent};
  look.border = style::Role::border;
  look.radius = 12;
  look.shadow = true;
  widgets::Box box(look);
  box.resize(200, 100);
  const QImage whole = test_support::painted_alone(box);
  // The part covers columns 40 to 99 and rows 30 to 49, well clear of the border and the 12 px
  // corners. The fill is a gradient, so it must still be laid out over the whole box: one started
  // afresh at row 30 would give other colours.
  const QRect part(40, 30, 60, 20);
  QImage repainted(box.size(), QImage::Format_ARGB32_Premultiplied);
  repainted.fill(Qt::transparent);
  box.render(&repainted, part.topLeft(), QRegion(part), QWidget::DrawChildren);
  for (int y = part.top(); y <= part.bottom(); y += 5) {
    for (int x = part.left(); x <= part.right(); x += 5) {
      EXPECT_EQ(repainted.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
    }
  }
}

}  // namespace
