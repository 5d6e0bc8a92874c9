// The palette in the window: opened by Ctrl+K or the search control, driven by keys and the
// pointer, and what its entries do to the Store, the preferences file and the window.
#include "ui/palette/palette.hpp"

#include <gtest/gtest.h>

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <fstream>
#include <sstream>

#include "support/fake_store_links.hpp"
#include "support/fixture_home.hpp"
#include "support/scripted_core.hpp"
#include "support/stand_in_log.hpp"
#include "support/ui_driver.hpp"
#include "ui/shell/main_window.hpp"
#include "ui/shell/preview_mode.hpp"
#include "ui/shell/shell.hpp"

namespace {

using halvane::ui::palette::OpenUrl;
using halvane::ui::palette::Palette;
using halvane::ui::shell::MainWindow;
using halvane::ui::shell::Shell;
using halvane::ui::state::PageKind;
using halvane::ui::state::PrefsFile;
using halvane::ui::state::SettingsTab;
using halvane::ui::state::Store;
using halvane::ui::state::ToastKind;

// The fixture applies this status once the window is shown, so each test starts with the core
// ready, the tunnel online and a logged-in, registered device.
api::Status ready_status() {
  api::Status s;
  s.runtime = "ready";
  s.tunnel = "online";
  s.logged_in = true;
  s.device_registered = true;
  s.auth_revision = 1;
  return s;
}

class PaletteTest : public ::testing::Test, protected test_support::UiDriver {
 protected:
  // The store reads and writes its preferences inside the fixture home, and the window is built on
  // a reference to that store. The status comes after show(), and settle() lets the window catch
  // up before the test body begins.
  PaletteTest() {
    store_ = std::make_unique<Store>(PrefsFile(home_.path() / "desktop-ui.json"));
    watch(*store_);
    window_ = std::make_unique<MainWindow>(*store_);
    window_->resize(1120, 760);
    window_->show();
    store_->apply_status(ready_status());
    settle();
  }
  // The window goes first because it works on a reference to the store. Both are reset by hand so
  // that they are gone before the pointer is moved back.
  ~PaletteTest() override {
    window_.reset();
    store_.reset();
    // The pointer outlives the window: left over it, it would rest on the next test's rows.
    QCursor::setPos(pointer_at_start_);
  }

  Shell& shell() { return *window_->shell(); }
  Palette* palette() { return shell().palette(); }
  // The extra modifiers are combined with Ctrl, so ctrl_k(Qt::ShiftModifier) sends Ctrl+Shift+K.
  // The key goes to the window itself, whichever widget has the focus.
  void ctrl_k(Qt::KeyboardModifiers extra = {}) {
    QTest::keyClick(window_.get(), Qt::Key_K, Qt::ControlModifier | extra);
    settle();
  }
  // Keys as the user types them: into the focused widget.
  void key(Qt::Key k) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : window_.get(), k);
    settle();
  }
  // Ctrl+K is a toggle, so the palette must be closed when this is called. A failed ASSERT leaves
  // this helper but not the test that called it.
  void open_and_type(const QString& query) {
    ctrl_k();
    ASSERT_NE(palette(), nullptr);
    type("palette-input", query);
    settle();
  }
  // Reads the file afresh on each call. A file that can't be opened gives an empty string.
  std::string prefs_text() const {
    std::ifstream in(home_.path() / "desktop-ui.json");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The titles of the rows on screen, in order.
  std::vector<QString> shown_titles() {
    std::vector<QString> out;
    // Rows carry consecutive numbers from pal-item-0, so the first number without a widget ends
    // the list. With no rows the result is empty.
    for (std::size_t i = 0;; ++i) {
      auto* row = find(QStringLiteral("pal-item-%1").arg(i));
      if (!row) return out;
      out.push_back(row->findChild<QLabel*>("pal-title")->text());
    }
  }
  // Reads through palette(), so the palette has to be open.
  bool highlighted(std::size_t index) { return palette()->selected() == index; }

  // Taken before the window exists, and put back by the destructor. The order of the members below
  // matters too: home_ is declared before store_, so the folder with the preferences file is still
  // there while the store is destroyed.
  const QPoint pointer_at_start_ = QCursor::pos();
  test_support::FixtureHome home_;
  test_support::ScriptedCore core_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(PaletteTest, CtrlKAndTheSearchControlOpenItAndCtrlKClosesIt) {
  ctrl_k();
  ASSERT_NE(palette(), nullptr);
  for (const char* id : {"palette", "palette-panel", "palette-list", "palette-input"}) {
    ASSERT_NE(find(id), nullptr) << id;
    EXPECT_TRUE(find(id)->isVisible()) << id;
  }
  EXPECT_EQ(QApplication::focusWidget(), find("palette-input"));
  EXPECT_EQ(find("palette-panel")->geometry().top(), 84);
  EXPECT_EQ(find("palette-panel")->width(), 580);
  // The row count for an empty query. Other tests reach rows by position, such as pal-item-4 and
  // pal-item-7, so an entry added or removed here can shift those as well.
  EXPECT_EQ(shown_titles().size(), 15u);
  ctrl_k();
  EXPECT_EQ(palette(), nullptr);
  EXPECT_EQ(find("palette"), nullptr);
  // Closing hands the focus to the shell, so later keys have a widget to go to once the input is
  // gone.
  EXPECT_EQ(QApplication::focusWidget(), &shell());

  click("search-trigger");
  EXPECT_NE(palette(), nullptr);
}

TEST_F(PaletteTest, CtrlKOpensOnlyOverThePagesAndWithNoDialog) {
  ctrl_k(Qt::ShiftModifier);
  EXPECT_EQ(palette(), nullptr) << "Ctrl+Shift+K";
  ctrl_k(Qt::AltModifier);
  EXPECT_EQ(palette(), nullptr) << "Ctrl+Alt+K";

  // Closing this view again before the next part matters: otherwise the dialog could be what holds
  // the palette back there, and the preview check would prove nothing.
  auto* view = new QWidget;
  store_->open_modal(view);
  settle();
  ctrl_k();
  EXPECT_EQ(palette(), nullptr) << "a dialog view is held";
  store_->close_modal();
  settle();

  // The preview switch takes neither window nor store, so it outlasts this fixture. It is turned
  // off before the expectation below, so a failure there can't leave it on for later tests.
  halvane::ui::shell::set_preview_mode(true);
  store_->go_to(PageKind::Home, std::nullopt);
  settle();
  ctrl_k();
  halvane::ui::shell::set_preview_mode(false);
  EXPECT_EQ(palette(), nullptr) << "the first-run preview";
}

TEST_F(PaletteTest, OpeningWhileOpenKeepsThePaletteAndItsQuery) {
  open_and_type("设");
  Palette* first = palette();
  // Calls the shell directly, because Ctrl+K would close the open palette. The same pointer and
  // the kept text show that the second call built nothing new.
  shell().open_palette();
  settle();
  EXPECT_EQ(palette(), first);
  EXPECT_EQ(palette()->input()->text(), QStringLiteral("设"));
  // Closing drops the query.
  ctrl_k();
  ctrl_k();
  EXPECT_EQ(palette()->input()->text(), QString());
}

TEST_F(PaletteTest, UpOnTheFirstEntryHighlightsTheLastAndScrollsToIt) {
  ctrl_k();
  // The subtraction needs at least one entry, since an unsigned size of 0 would wrap round.
  const std::size_t last = palette()->entries().size() - 1;
  auto* list = find<QScrollArea>("palette-list");
  ASSERT_NE(list, nullptr);
  // The rows together have to be taller than this, or the scroll bar would have no range and its
  // value could not rise above 0 below.
  EXPECT_EQ(list->height(), 380);
  key(Qt::Key_Up);
  EXPECT_TRUE(highlighted(last));
  EXPECT_GT(list->verticalScrollBar()->value(), 0);
  QWidget* row = find(QStringLiteral("pal-item-%1").arg(last));
  // The row's rectangle is moved into the viewport's coordinates, so contains() holds only when
  // the whole row is visible and not just an edge of it.
  const QRect in_view(row->mapTo(list->viewport(), QPoint(0, 0)), row->size());
  EXPECT_TRUE(list->viewport()->rect().contains(in_view)) << "the last row is in view";
  // Down wraps from the last entry to the first, as Up did the other way, and the list scrolls
  // back to its top.
  key(Qt::Key_Down);
  EXPECT_TRUE(highlighted(0));
  EXPECT_EQ(list->verticalScrollBar()->value(), 0);
  // Typing brings the highlight back to the first entry.
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  // The two Down keys took the highlight from 0 to 2, so a 0 after this letter can only come from
  // the typing.
  type("palette-input", "t");
  EXPECT_TRUE(highlighted(0));
}

TEST_F(PaletteTest, HoverThenEnterRunsTheHoveredEntry) {
  ctrl_k();
  QWidget* device = find("pal-item-7");
  ASSERT_NE(device, nullptr);
  // Row 7 is chosen by position, so its title is checked first. A changed entry order then fails
  // here and not in the page checks further down.
  ASSERT_EQ(device->findChild<QLabel*>("pal-title")->text(), QStringLiteral("设备"));
  QTest::mouseMove(device, device->rect().center());
  settle();
  EXPECT_TRUE(highlighted(7));
  EXPECT_EQ(find("pal-item-7"), device) << "the highlight moves in place";
  // The key goes to the focused widget, not to the row under the pointer, so it runs entry 7
  // because the hover made it the selected one.
  key(Qt::Key_Return);
  EXPECT_EQ(palette(), nullptr);
  EXPECT_EQ(store_->state().page, PageKind::Settings);
  EXPECT_EQ(store_->state().settings_tab, SettingsTab::Device);
}

// Rows that the query brings under a pointer at rest were not moved over: typing gives the
// highlight back to the first entry, and only a pointer that moves takes it.
TEST_F(PaletteTest, ARestingPointerLeavesTheHighlightToTheQuery) {
  ctrl_k();
  QWidget* skills = find("pal-item-4");
  ASSERT_NE(skills, nullptr);
  ASSERT_EQ(skills->findChild<QLabel*>("pal-title")->text(), QStringLiteral("全局 Skill"));
  QTest::mouseMove(skills, skills->rect().center());
  settle();
  ASSERT_TRUE(highlighted(4));

  // The queries are "s" and then "sk". Each letter can put other rows under the pointer, which
  // still rests where row 4 was.
  for (const char* letter : {"s", "k"}) {
    type("palette-input", letter);
    ASSERT_NE(palette(), nullptr);
    EXPECT_TRUE(highlighted(0)) << "after typing " << letter;
  }
  key(Qt::Key_Backspace);
  EXPECT_TRUE(highlighted(0)) << "after Backspace";
  // The query is "s" again. Three entries let Down, Down, Up go 0, 1, 2, 1 without wrapping, and
  // they also provide the pal-item-2 used below.
  ASSERT_GE(palette()->entries().size(), 3u);
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  key(Qt::Key_Up);
  EXPECT_TRUE(highlighted(1));
  key(Qt::Key_Up);
  EXPECT_TRUE(highlighted(0));

  QWidget* third = find("pal-item-2");
  ASSERT_NE(third, nullptr);
  // The extra pixel keeps the target off the exact centre, so the event is a real move even if the
  // pointer already rested there.
  QTest::mouseMove(third, third->rect().center() + QPoint(1, 0));
  settle();
  EXPECT_TRUE(highlighted(2)) << "a pointer that moves highlights its row";

  // This Backspace empties the query. The highlight has to leave row 2 for row 0 although the
  // pointer hasn't moved since.
  key(Qt::Key_Backspace);
  ASSERT_TRUE(highlighted(0));
  // A copy of the entry, because Return closes the palette that owns the original. The pointer
  // taken from its command below points into this copy and stays valid for the last check.
  const auto first = palette()->entries().front();
  const auto* go = std::get_if<halvane::ui::palette::Navigate>(&first.command);
  ASSERT_NE(go, nullptr) << first.title;
  key(Qt::Key_Return);
  EXPECT_EQ(palette(), nullptr);
  EXPECT_EQ(store_->state().page, go->page) << first.title;
}

TEST_F(PaletteTest, NoMatchShowsTheEmptyTextAndKeysDoNothing) {
  open_and_type("没有这一项");
  auto* empty = find("palette-empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_NE(empty->findChild<QLabel*>(), nullptr);
  EXPECT_EQ(empty->findChild<QLabel*>()->text(), QStringLiteral("没有匹配的页面、项目或操作"));
  EXPECT_FALSE(find("palette-list")->isVisible());
  // With no rows there is nothing to wrap to, so the selected index has to stay 0 for both keys.
  key(Qt::Key_Down);
  key(Qt::Key_Up);
  EXPECT_TRUE(highlighted(0));
  const auto before = store_->state().page;
  key(Qt::Key_Return);
  ASSERT_NE(palette(), nullptr) << "Enter ran nothing";
  EXPECT_EQ(store_->state().page, before);
}

TEST_F(PaletteTest, EscapeClosesOnlyThePalette) {
  ctrl_k();
  std::optional<bool> answer;
  // The confirmation is raised while the palette is open, so both are up when Escape arrives. The
  // answer stays empty until someone says yes or no, which tells a dismissed question from one
  // left waiting.
  store_->confirm("删除项目", "确定？", "删除", true).then(&shell(), [&](bool yes) {
    answer = yes;
  });
  settle();
  // An unchanged count shows that the palette used up the key and the store was not told of an
  // Escape.
  const auto escapes = store_->state().escape_count;
  key(Qt::Key_Escape);
  EXPECT_EQ(palette(), nullptr);
  EXPECT_TRUE(store_->state().confirm.has_value()) << "the confirmation stays";
  EXPECT_FALSE(answer.has_value());
  EXPECT_EQ(store_->state().escape_count, escapes);
}

TEST_F(PaletteTest, APressOnTheBackdropClosesItOneOnThePanelDoesNot) {
  ctrl_k();
  // The palette is checked after each click, since the next id could not be found once it had
  // closed.
  for (const char* id : {"palette-panel", "palette-input", "palette-footer"}) {
    click(id);
    ASSERT_NE(palette(), nullptr) << id;
  }
  // The point (10, 10) lies in the palette widget but above the panel, whose top edge is at 84.
  QTest::mouseClick(find("palette"), Qt::LeftButton, {}, QPoint(10, 10));
  settle();
  EXPECT_EQ(palette(), nullptr);
}

TEST_F(PaletteTest, RunningDeviceShowsSettingsDevice) {
  open_and_type("设备");
  key(Qt::Key_Return);
  EXPECT_EQ(palette(), nullptr);
  // Asks the shell and the breadcrumb instead of the store, so this covers what the window shows
  // and not just the state behind it.
  EXPECT_EQ(shell().page_kind(), PageKind::Settings);
  EXPECT_EQ(find<QLabel>("breadcrumb-title")->text(), QStringLiteral("设备"));
  EXPECT_EQ(QApplication::focusWidget(), &shell());
}

TEST_F(PaletteTest, AThemeEntryRewritesThePreferencesFile) {
  open_and_type("切换到深色");
  key(Qt::Key_Return);
  EXPECT_EQ(store_->state().prefs.theme, "dark");
  // The search is for exact text, so the space after the colon is part of what is expected of the
  // file.
  EXPECT_NE(prefs_text().find("\"theme\": \"dark\""), std::string::npos) << prefs_text();
  // The query "theme" finds entries by more than their Chinese titles. The dark entry is missing
  // from the result because dark is now the theme in use.
  open_and_type("theme");
  EXPECT_EQ(shown_titles(), (std::vector<QString>{"切换到浅色主题", "主题跟随系统"}));
}

TEST_F(PaletteTest, TheSidebarEntryFollowsTheSidebar) {
  open_and_type("sidebar");
  ASSERT_EQ(shown_titles(), std::vector<QString>{"收起侧边栏"});
  // Runs the entry with a click, where most of the neighbouring tests use Return. The entry's
  // title then turns from collapsing to expanding, in step with the stored preference.
  click("pal-item-0");
  EXPECT_EQ(palette(), nullptr);
  EXPECT_TRUE(store_->state().prefs.sidebar_collapsed);
  open_and_type("sidebar");
  EXPECT_EQ(shown_titles(), std::vector<QString>{"展开侧边栏"});
}

TEST_F(PaletteTest, TheUpdateEntryOpensTheDialogAboveTheClosedPalette) {
  store_->take_update_offer(test_support::FakeUpdateLink::offer("0.0.56"));
  // Postponing keeps the offer but leaves no dialog open. The check that update-modal is absent
  // then proves that the dialog found at the end was opened by the entry.
  store_->postpone_update();
  settle();
  ASSERT_EQ(find("update-modal"), nullptr);
  open_and_type("更新到");
  ASSERT_EQ(shown_titles(), std::vector<QString>{"更新到 0.0.56"});
  key(Qt::Key_Return);
  EXPECT_EQ(palette(), nullptr);
  ASSERT_NE(find("update-modal"), nullptr);
  EXPECT_TRUE(find("update-modal")->isVisible());
}

TEST_F(PaletteTest, ALinkIsOpenedOnlyWhenItPassesTheCheck) {
  test_support::StandInLog log(home_.path());
  ctrl_k();
  // The command is handed straight to the palette, so no entry with this address has to exist. The
  // plain http scheme is what sets it apart from the website's address below.
  palette()->run_command(OpenUrl{"http://halvane.app/"});
  settle();
  EXPECT_EQ(palette(), nullptr) << "closed also for a refused link";
  EXPECT_EQ(
      toasts(),
      (std::vector<ShownToast>{{QStringLiteral("这个链接不安全，已拒绝打开"), ToastKind::Error}}));
  open_and_type("官网");
  key(Qt::Key_Return);
  // The whole list of recorded calls is compared, so a start for the refused link would show up as
  // an extra element.
  EXPECT_EQ(log.wait_for("open", 1),
            (std::vector<std::vector<std::string>>{{"https://halvane.app/"}}))
      << "the refused link started nothing, the website did";
}

}  // namespace
