// The activity page over a Store fed by hand: the open row's detail and what it copies, one open
// row at a time, the highlight of new calls, the search box across ticks, pausing, the chips,
// the clear button and the feed's failure.
#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "activity_fixture.hpp"
#include "support/painted.hpp"
#include "ui/state/activity_feed.hpp"
#include "ui/style/animation.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/code_area.hpp"
#include "ui/widgets/elided_label.hpp"
#include "ui/widgets/pager.hpp"

namespace activity_test {

// Feeds pages of calls by hand into a Store without a core and checks how the activity page shows
// them. A test calls feed() and open_page(), clicks widgets by object name, lets the UI settle and
// reads the result with text_of(), which takes the text from whichever kind of widget bears the
// name. The order matters: calls fed before the page opens, or in its first page, form the
// baseline, and later ones count as new. Time moves only when a test advances the clock it uses.
QString ActivityFixture::text_of(const QString& id) const {
  QWidget* widget = find(id);
  // qobject_cast gives null for a null widget, so an unknown name falls through every case and
  // reads as an empty string.
  if (auto* button = qobject_cast<widgets::Button*>(widget)) return button->el().label();
  if (auto* code = qobject_cast<widgets::CodeArea*>(widget)) return code->text_label()->text();
  if (auto* elided = qobject_cast<widgets::ElidedLabel*>(widget)) return elided->full_text();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  return {};
}

namespace {

// The same token goes into each field of the call that can carry text, so one search finds it
// wherever it is shown.
constexpr const char* kToken = "tok_9f8e7d6c5b4a39281706";

// Every text the page shows, code areas included.
QStringList shown_texts(QWidget* root) {
  QStringList texts;
  // findChildren goes through all levels and includes hidden labels, so a token in a folded part
  // is found as well.
  for (QLabel* label : root->findChildren<QLabel*>()) texts << label->text();
  // The full text is taken, so a token cut off by the ellipsis still counts as shown.
  for (auto* label : root->findChildren<widgets::ElidedLabel*>()) texts << label->full_text();
  return texts;
}

// isVisible() also needs every ancestor to be shown, so this is false until open_page() has shown
// the window. A missing widget counts as not visible.
bool visible(QWidget* w) { return w && w->isVisible(); }

class ActivityPage : public ActivityFixture {};

TEST_F(ActivityPage, AShellCallWithABearerTokenIsMaskedWhereverItIsShownOrCopied) {
  api::CallEvent c = shell_call(42, "");
  // shell_call() builds its arguments from the summary, so both are replaced here. The token sits
  // twice in the arguments, in the command and in a note, to cover fields beyond the command
  // itself.
  c.args = std::string(R"({"command":"curl -H 'Authorization: Bearer )") + kToken +
           R"(' https://api.example.com","cwd":"/srv/app","note":"Bearer )" + kToken + R"("})";
  c.summary = std::string("curl -H 'Authorization: Bearer ") + kToken + "'";
  c.result = std::string(R"({"stdout":"Bearer )") + kToken + R"("})";
  c.stdout_text = std::string("sent Bearer ") + kToken;
  feed({c}, true);
  open_page();

  click("call-42");
  ASSERT_NE(find("detail-42"), nullptr);
  EXPECT_EQ(text_of("copy-42"), "复制命令");
  EXPECT_TRUE(text_of("code-42").startsWith("$ curl -H 'Authorization: Bearer (已隐藏)"))
      << text_of("code-42").toStdString();
  // Opens the raw arguments and result, so that the sweep over the texts below takes them in too.
  click("raw-42");
  ASSERT_NE(find("raw-a-42"), nullptr);
  EXPECT_TRUE(text_of("raw-a-42").contains("(已隐藏)"));
  EXPECT_TRUE(text_of("raw-r-42").contains("(已隐藏)"));
  // Finding the mask proves that texts were collected; with an empty list the loop below would
  // pass without checking a thing.
  EXPECT_TRUE(shown_texts(page_).join('\n').contains("(已隐藏)"));
  for (const QString& text : shown_texts(page_)) {
    EXPECT_FALSE(text.contains(kToken)) << text.toStdString();
  }

  click("copy-42");
  const QString copied = QGuiApplication::clipboard()->text();
  // The copied command is masked like the one on show, but lacks the "$ " that the code area puts
  // in front.
  EXPECT_TRUE(copied.startsWith("curl -H 'Authorization: Bearer (已隐藏)")) << copied.toStdString();
  EXPECT_FALSE(copied.contains(kToken));
  ASSERT_FALSE(toasts().empty());
  EXPECT_EQ(toasts().back(), ShownToast("已复制", halvane::ui::state::ToastKind::Success));
}

TEST_F(ActivityPage, AFailedCallShowsItsTailsBeforeItsArgumentsUnderTheAlertLabel) {
  api::CallEvent failed = shell_call(7, "read config", "error");
  failed.tool = "read_file";
  failed.kind = "read";
  failed.args = R"({"path":"/srv/app/config.toml","offset":3})";
  failed.exit_code = 2;
  failed.stderr_text = "permission denied";
  failed.stdout_text = "partial";
  // The second call differs in id, revision and state alone. It keeps exit code 2 and the error
  // output, so a different order of sections can only come from the state.
  api::CallEvent ok = failed;
  ok.id = 8;
  ok.rev = 8;
  ok.state = "ok";
  feed({ok, failed}, true);
  open_page();

  // Opens the call's row and tells whether its error output lies above its arguments.
  const auto order = [&](std::uint64_t id) {
    click(QStringLiteral("call-%1").arg(id));
    // Lets the layout run first, since the positions read below are meaningless before it.
    test_support::process_ui_events();
    QWidget* panel = find(QStringLiteral("detail-%1").arg(id));
    EXPECT_NE(panel, nullptr);
    // Both positions are mapped to the detail panel, so they compare even when the two widgets sit
    // in different containers.
    const int err = find(QStringLiteral("err-%1").arg(id))->mapTo(panel, QPoint()).y();
    const int args = find(QStringLiteral("args-%1").arg(id))->mapTo(panel, QPoint()).y();
    return err < args;
  };
  EXPECT_TRUE(order(7));
  EXPECT_FALSE(order(8)) << "a call that did not fail shows its tails after the result";

  // order(8) left row 8 open and row 7 closed, so this click opens row 7 again and must close row
  // 8.
  click("call-7");
  QLabel* alert = nullptr;
  for (QLabel* label : find("detail-7")->findChildren<QLabel*>()) {
    if (label->text() == "错误输出（末尾）") alert = label;
  }
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->property("ink").toByteArray(), "err");
  EXPECT_EQ(find("detail-8"), nullptr) << "one row open at a time";
}

TEST_F(ActivityPage, OneRowIsOpenAtATimeAndEscapeClosesIt) {
  // The category's stripe runs down the left edge, open or closed.
  const auto striped = [this](const char* id) {
    // Painted without its surroundings, the row shows its stripe at x = 1. That pixel must not be
    // transparent and must differ from the one at x = 6, which lies past the stripe.
    const QImage image = test_support::painted_alone(*find(id));
    const int y = image.height() / 2;
    return qAlpha(image.pixel(1, y)) != 0 && image.pixel(1, y) != image.pixel(6, y);
  };
  feed({shell_call(2, "make test"), shell_call(1, "make")}, true);
  open_page();
  // Kept to compare by address later: a rebuilt row would have the same name but be another
  // widget.
  QWidget* row = find("call-1");
  EXPECT_TRUE(striped("call-1"));
  click("call-1");
  click("call-2");
  EXPECT_EQ(find("detail-1"), nullptr);
  EXPECT_TRUE(visible(find("detail-2")));
  EXPECT_TRUE(striped("call-2")) << "open";
  EXPECT_TRUE(striped("call-1")) << "closed again";
  EXPECT_EQ(find("call-1"), row) << "opening and closing keeps the row's widget";
  // A second click on the open row closes it.
  click("call-2");
  settle();
  EXPECT_EQ(find("detail-2"), nullptr);

  click("call-1");
  ASSERT_NE(find("detail-1"), nullptr);
  // Escape reaches the page through a count in the Store, so no key event is needed here.
  store().count_escape();
  settle();
  EXPECT_EQ(find("detail-1"), nullptr);
  EXPECT_EQ(page_->expanded(), std::nullopt);
}

TEST_F(ActivityPage, OnlyCallsThatArriveAfterTheListLoadedPlayTheirHighlightOnce) {
  std::int64_t anim_ms = 0;
  // The animation clock is shared by the whole process; progress left by an earlier test under the
  // same name would spoil this one.
  style::AnimClock::instance().forget_all();
  style::AnimClock::instance().set_time_source([&] { return anim_ms; });
  open_page();
  EXPECT_EQ(page_->baseline(), std::nullopt) << "the page opened before the first page arrived";
  feed({shell_call(2, "make"), shell_call(1, "ls")}, true);
  EXPECT_EQ(find("fresh-1"), nullptr);
  EXPECT_EQ(find("fresh-2"), nullptr);

  // Call 3 comes after the first page set the baseline at 2, so it gets a highlight.
  feed({shell_call(3, "make test", "running")});
  ASSERT_NE(find("fresh-3"), nullptr);
  // repaint() paints at once, not on the next event, so the highlight has been drawn at time 0
  // before its progress is read.
  find("fresh-3")->repaint();
  EXPECT_LT(style::AnimClock::instance().progress("fresh-3", style::kFadePeriodMs, false), 1);
  // The step has to span the whole of kFadePeriodMs, as the progress is expected to reach 1.
  anim_ms += 1000;
  // The call ends and its row opens: the highlight is over and does not start again.
  api::CallEvent ended = shell_call(3, "make test");
  // The same id with a higher revision is an update of call 3, not a new call.
  ended.rev = 4;
  feed({ended});
  click("call-3");
  find("fresh-3")->repaint();
  EXPECT_EQ(style::AnimClock::instance().progress("fresh-3", style::kFadePeriodMs, false), 1);
  // The time source holds a reference to the local anim_ms and must be removed before the test
  // returns.
  style::AnimClock::instance().set_time_source({});
}

TEST_F(ActivityPage, CallsPresentWhenThePageOpensAreNotFresh) {
  feed({shell_call(5, "make")}, true);
  open_page();
  // The baseline is the highest id present at opening. Call 5 is not above it and stays plain;
  // call 6 is and gets its highlight.
  EXPECT_EQ(page_->baseline(), 5u);
  EXPECT_EQ(find("fresh-5"), nullptr);
  feed({shell_call(6, "make check")});
  EXPECT_NE(find("fresh-6"), nullptr);
}

TEST_F(ActivityPage, TypingInTheSearchKeepsFocusAndCaretAcrossTicks) {
  feed({shell_call(3, "make build", "running"), shell_call(2, "make test"), shell_call(1, "ls")},
       true);
  open_page();
  auto* input = find<QLineEdit>("act-search");
  ASSERT_NE(input, nullptr);
  input->setFocus();
  type("act-search", "mke");
  // With the caret after the "m" of "mke", typing "a" gives "make" and leaves the caret at 2. A
  // tick that set the text again would move it to another place.
  input->setCursorPosition(1);
  type("act-search", "a");
  for (int i = 0; i < 3; ++i) {
    rt_.clock().advance(std::chrono::seconds(1));
    store().tick();
    settle();
    // Comparing addresses catches a search box that was rebuilt with the same text.
    EXPECT_EQ(find<QLineEdit>("act-search"), input);
    EXPECT_TRUE(input->hasFocus());
    EXPECT_EQ(input->text(), "make");
    EXPECT_EQ(input->cursorPosition(), 2);
  }
  // The search is still applied after the ticks: "make" matches calls 3 and 2 but not "ls".
  EXPECT_NE(find("call-3"), nullptr);
  EXPECT_NE(find("call-2"), nullptr);
  EXPECT_FALSE(visible(find("call-1")));
}

TEST_F(ActivityPage, PausedListCountsNewCallsUntilResumed) {
  feed({shell_call(1, "ls")}, true);
  open_page();
  EXPECT_EQ(text_of("act-pause"), "暂停");
  click("act-pause");
  settle();
  EXPECT_EQ(text_of("act-pause"), "继续");
  EXPECT_EQ(text_of("act-state"), "已暂停");
  // Both calls arrive during the pause, so the button counts 2 and neither row appears until the
  // list resumes.
  feed({shell_call(3, "make"), shell_call(2, "make test")});
  EXPECT_EQ(text_of("act-pause"), "继续 · 2 条新调用");
  EXPECT_FALSE(visible(find("call-3")));
  click("act-pause");
  settle();
  EXPECT_EQ(text_of("act-pause"), "暂停");
  EXPECT_EQ(text_of("act-state"), "实时");
  EXPECT_TRUE(visible(find("call-3")));
}

TEST_F(ActivityPage, TheFailedChipListsErrorPartialAndAbortedCalls) {
  feed({shell_call(5, "a", "aborted"), shell_call(4, "b", "partial"), shell_call(3, "c", "error"),
        shell_call(2, "d", "ok"), shell_call(1, "e", "running")},
       true);
  open_page();
  // The chips are named by position; the next check makes sure that this one is the failed filter.
  click("act-filter-5");
  settle();
  EXPECT_EQ(page_->filter(), halvane::ui::pages::activity::CallFilter::Failed);
  for (int id : {5, 4, 3}) EXPECT_TRUE(visible(find(QStringLiteral("call-%1").arg(id)))) << id;
  for (int id : {2, 1}) EXPECT_FALSE(visible(find(QStringLiteral("call-%1").arg(id)))) << id;
  EXPECT_EQ(text_of("act-failed"), "失败 3");
  // The chip narrows the rows to 3, but the total goes on counting all 5 calls.
  EXPECT_EQ(text_of("act-total"), "共 5 条");
}

TEST_F(ActivityPage, ClearAsksFirstAndIsDisabledWithoutCalls) {
  open_page();
  // An empty first page still counts as loaded, and the button has to be disabled for it.
  feed({}, true);
  EXPECT_TRUE(find<widgets::Button>("act-clear")->el().is_disabled());
  feed({shell_call(1, "ls")});
  EXPECT_FALSE(find<widgets::Button>("act-clear")->el().is_disabled());
  click("act-clear");
  // Only the question is checked here; what follows a yes needs a core and is tested against the
  // development core.
  const auto asked = answer_prompt(false);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->title, "清空调用记录");
  EXPECT_EQ(asked->body, "清空本机保存的全部调用记录？这不会影响 AI 助手正在进行的操作。");
  EXPECT_EQ(asked->label, "清空");
  EXPECT_TRUE(asked->danger);
}

TEST_F(ActivityPage, AFailingFeedShowsTheCalloutAndWaitsKeepingItsCalls) {
  feed({shell_call(1, "ls")}, true);
  open_page();
  EXPECT_EQ(find("act-feed-error"), nullptr);
  // A failed poll goes into the Store by the same call as a page, and must leave the calls it
  // already has.
  store().apply_call_page(halvane::ui::state::PollFailed{});
  settle();
  EXPECT_TRUE(visible(find("act-feed-error")));
  EXPECT_EQ(text_of("act-state"), "等待后台服务");
  EXPECT_TRUE(visible(find("call-1")));
}

TEST_F(ActivityPage, ThePagingNoteIsFainterThanTheRangeItFollows) {
  std::vector<api::CallEvent> calls;
  // Newest first, as the feed delivers them. The id is unsigned, so the loop stops at 1 and never
  // steps below 0.
  for (std::uint64_t id = 51; id >= 1; --id) calls.push_back(shell_call(id, "ls"));
  feed(std::move(calls), true);
  open_page();
  EXPECT_FALSE(visible(find("act-pager-note")));
  click("act-pager-next");
  settle();
  auto* note = find<QLabel>("act-pager-note");
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(visible(note));
  EXPECT_EQ(note->text(), " · 翻页时已暂停刷新，回到第 1 页自动继续");
  EXPECT_EQ(note->property("ink").toString(), "text_faint");
  for (QLabel* label : find("act-pager")->findChildren<QLabel*>()) {
    // Page two holds the one call left over from 51, so its range runs from 51 to 51.
    if (label->text().startsWith("第 51–51 条")) {
      EXPECT_EQ(label->property("ink").toString(), "text_muted");
    }
  }
}

TEST_F(ActivityPage, TheUnselectedTabsTextTurnsToTheTextInkOnHover) {
  open_page();
  const auto ink = [&](const char* id) {
    return find(QString::fromLatin1(id))->property("ink").toString();
  };
  EXPECT_EQ(ink("tab-jobs-label"), "text_muted");
  // The event is sent straight to the tab, so the result does not depend on where the pointer is.
  // The colour to check is on the label inside it.
  QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
  QApplication::sendEvent(find("tab-jobs"), &enter);
  EXPECT_EQ(ink("tab-jobs-label"), "text");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(find("tab-jobs"), &leave);
  EXPECT_EQ(ink("tab-jobs-label"), "text_muted");
  // The selected tab gets a leave without an enter; going back to the muted ink here would make it
  // look unselected.
  QApplication::sendEvent(find("tab-calls"), &leave);
  EXPECT_EQ(ink("tab-calls-label"), "text") << "the selected tab keeps its ink";
}

TEST_F(ActivityPage, AChipOnPageThreeShowsPageOneOfTheFrozenCopy) {
  // 53 of 160 calls fail: two pages of failed calls, so a page left at 3 would show the second.
  std::vector<api::CallEvent> calls;
  for (std::uint64_t id = 160; id >= 1; --id) {
    // Ids divisible by 3 fail: 3, 6, up to 159, which makes 53.
    calls.push_back(shell_call(id, "step " + std::to_string(id), id % 3 == 0 ? "error" : "ok"));
  }
  feed(std::move(calls), true);
  open_page();
  click("act-pager-next");
  click("act-pager-next");
  settle();
  // 160 calls at 50 to a page make 4 pages, and two clicks lead to the third.
  ASSERT_EQ(find<widgets::Pager>("act-pager")->page_text(), "3 / 4");
  // Arrives while the list is frozen. If it leaked into the copy, the failed count would be 54 and
  // this call would head the list.
  feed({shell_call(500, "new", "error")});
  click("act-filter-5");
  settle();
  // 53 failed calls fill two pages, and the filter starts again on the first.
  EXPECT_EQ(find<widgets::Pager>("act-pager")->page_text(), "1 / 2");
  EXPECT_TRUE(visible(find("call-159"))) << "the newest failed call of the frozen copy";
  EXPECT_FALSE(visible(find("call-500")));
  EXPECT_EQ(text_of("act-failed"), "失败 53") << "counted over the frozen copy";
  EXPECT_EQ(text_of("act-pause"), "继续 · 1 条新调用");
}

TEST_F(ActivityPage, TheJobsTabKeepsTheViewAndComesBack) {
  feed({shell_call(1, "ls")}, true);
  open_page();
  EXPECT_EQ(page_->jobs_panel(), nullptr) << "made only when its tab first shows";
  click("tab-jobs");
  settle();
  EXPECT_EQ(store().state().activity_tab, halvane::ui::state::ActivityTab::Jobs);
  EXPECT_FALSE(visible(find("act-card")));
  EXPECT_TRUE(visible(find("act-jobs")));
  // Kept to check by address that coming back to the tab shows the same panel, not a new one.
  const auto* panel = page_->jobs_panel();
  EXPECT_TRUE(visible(find("jobs-panel")));
  click("tab-calls");
  settle();
  EXPECT_TRUE(visible(find("call-1")));
  click("tab-jobs");
  settle();
  EXPECT_EQ(page_->jobs_panel(), panel) << "kept while the page lives";
}

// A running call from a named client in a named project, with an output tail long enough to
// scroll: its facts line is the widest of the page.
api::CallEvent wide_running_call() {
  api::CallEvent call = shell_call(9, "npm run build --workspace packages/server", "running");
  call.client = "claude-desktop";
  call.session = "a1b2c3d4e5";
  call.project = "customer-portal-frontend";
  // Set although the call is still running, so that the facts line has this item to fit in as
  // well.
  call.exit_code = 0;
  std::string tail;
  // 200 lines, enough for the output area to scroll well past the position of 100 that the scroll
  // test uses.
  for (int i = 0; i < 200; ++i) tail += "line " + std::to_string(i) + " of the build output\n";
  call.stdout_text = tail;
  return call;
}

TEST_F(ActivityPage, TheOpenDetailOfARunningCallKeepsItsWidgetsAndScrollOverTicks) {
  feed({wide_running_call()}, true);
  open_page();
  click("call-9");
  settle();
  QWidget* detail = find("detail-9");
  auto* output = find<widgets::CodeArea>("out-9");
  ASSERT_NE(detail, nullptr);
  ASSERT_NE(output, nullptr);
  QScrollBar* bar = output->scroller()->verticalScrollBar();
  // setValue() clamps to the maximum, so with a shorter tail the bar would never reach 100 and the
  // checks below would fail for the wrong reason.
  ASSERT_GT(bar->maximum(), 100) << "the tail must scroll for this test";
  bar->setValue(100);
  const QString first_age = find<QLabel>("detail-started-ago")->text();
  for (int i = 0; i < 10; ++i) {
    rt_.clock().advance(std::chrono::seconds(1));
    store().tick();
    settle();
    // Stops the test at once if the panel was replaced, because output and bar would then point to
    // deleted widgets.
    ASSERT_EQ(find("detail-9"), detail) << "tick " << i;
    EXPECT_EQ(find<widgets::CodeArea>("out-9"), output);
    EXPECT_EQ(bar->value(), 100);
  }
  // The call started 2 s before the clock's start, so ten ticks take its age from 2 s to 12 s.
  // Widgets that stay in place must still get new text.
  EXPECT_NE(find<QLabel>("detail-started-ago")->text(), first_age) << "the age still moves";
}

// The page column of the smallest window with the sidebar open and the page's scroll bar shown,
// and of the default window.
TEST_F(ActivityPage, AnOpenCallFitsTheViewportAtTheMinimumAndDefaultWidths) {
  feed({wide_running_call()}, true);
  open_page();
  click("call-9");
  settle();
  for (const int width : {450, 850}) {
    SCOPED_TRACE(width);
    // A minimum width above the column would push the page out sideways however its children are
    // laid out.
    EXPECT_LE(page_->minimumSizeHint().width(), width);
    // heightForWidth() is negative when the layout's height does not depend on its width; 900 is
    // used then.
    page_->resize(width, page_->heightForWidth(width) > 0 ? page_->heightForWidth(width) : 900);
    settle();
    for (QWidget* child : page_->findChildren<QWidget*>()) {
      // Hidden children can keep an old geometry, which says nothing about the present width.
      if (!child->isVisible()) continue;
      const QRect box(child->mapTo(page_, QPoint(0, 0)), child->size());
      // QRect::right() is the last column inside the box, so a child that fills a width of 450
      // ends at 449.
      EXPECT_LE(box.right(), width - 1)
          << child->objectName().toStdString() << " " << child->metaObject()->className();
    }
    EXPECT_TRUE(find("copy-9")->isVisible());
  }
}

}  // namespace
}  // namespace activity_test
