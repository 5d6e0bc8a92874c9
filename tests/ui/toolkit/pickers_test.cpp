// Choosing a file or folder for a view: what reaches the view's callback, and when nothing does.
#include "ui/widgets/pickers.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "support/path_answers.hpp"
#include "support/ui_runtime.hpp"

namespace {

using test_support::PathAnswers;
using test_support::process_ui_events;

// Stands in for a real view and records what the callbacks deliver; targets is filled only by the
// test that passes one.
struct PickingView : QWidget {
  std::vector<QString> paths;
  std::vector<int> targets;
};

// Gives each test a shown window with a PickingView inside. Tests that create a PathAnswers answer
// the picks by hand, in the order they were made; without one, the real dialog opens.
class PickersTest : public ::testing::Test {
 protected:
  PickersTest() {
    window_ = std::make_unique<QWidget>();
    view_ = new PickingView;
    // The window becomes the owner, so view_ is a QPointer: it turns null whether the window or a
    // test deletes the view.
    view_->setParent(window_.get());
    window_->show();
  }
  // Needs both the window and the view. The callback also receives a widget, unused here, where
  // the folder variant gets just the view and path.
  void pick_file(bool directories) {
    widgets::pick_file(
        window_.get(), view_.data(), directories,
        [](PickingView& v, const QString& path, QWidget&) { v.paths.push_back(path); });
  }
  void pick_folder() {
    widgets::pick_folder(view_.data(), true,
                         [](PickingView& v, const QString& path) { v.paths.push_back(path); });
  }

  std::unique_ptr<QWidget> window_;
  QPointer<PickingView> view_;
};

TEST_F(PickersTest, TheFirstPathArrivesAsTextWithInvalidBytesReplaced) {
  PathAnswers answers;
  pick_file(false);
  pick_folder();
  ASSERT_EQ(answers.open(), 2u) << "a second pick does not wait for the first";
  EXPECT_FALSE(answers.next().directories);
  EXPECT_EQ(answers.next().parent, window_.get());
  // \xc3\xa9 is a valid UTF-8 é, but a lone \xff is not valid, so it arrives as U+FFFD, written
  // \xef\xbf\xbd below. The second path is dropped because one pick delivers one path.
  answers.answer_next({"/home/a/caf\xc3\xa9\xff.json", "/ignored"});
  EXPECT_TRUE(answers.next().directories);
  answers.answer_next({"/home/a/proj"});
  EXPECT_TRUE(view_->paths.empty()) << "delivered later, never inside the call";
  // Runs the queued deliveries; both arrive in the order the picks were answered.
  process_ui_events();
  EXPECT_EQ(view_->paths, (std::vector<QString>{QString::fromUtf8("/home/a/café\xef\xbf\xbd.json"),
                                                QStringLiteral("/home/a/proj")}));
}

TEST_F(PickersTest, CancelledFailedOrDroppedPicksChangeNothing) {
  PathAnswers answers;
  pick_file(false);
  pick_folder();
  pick_file(true);
  // The three picks end in three different ways: cancelled, answered with an empty list, and
  // dropped without an answer. None may call the view.
  answers.cancel_next();
  answers.answer_next({});
  answers.drop_next();
  process_ui_events();
  EXPECT_TRUE(view_->paths.empty());
}

TEST_F(PickersTest, NothingReachesAReleasedViewOrAClosedWindow) {
  PathAnswers answers;
  pick_file(false);
  // Closing hides the window but leaves the view alive, so the missing delivery is due to the
  // window alone.
  window_->close();
  answers.answer_next({"/a"});
  process_ui_events();
  EXPECT_TRUE(view_->paths.empty()) << "the window was closed";

  // The folder picker does not depend on the window.
  pick_folder();
  answers.answer_next({"/b"});
  process_ui_events();
  EXPECT_EQ(view_->paths, std::vector<QString>{QStringLiteral("/b")});

  // Shown again so that the closed window cannot be the reason for the silence; the deleted view
  // must be.
  window_->show();
  // Counted in the test itself, since the view is gone by the time a wrong delivery could happen.
  int delivered = 0;
  widgets::pick_file(window_.get(), view_.data(), false,
                     [&delivered](PickingView&, const QString&, QWidget&) { ++delivered; });
  widgets::pick_folder(view_.data(), true,
                       [&delivered](PickingView&, const QString&) { ++delivered; });
  // Deleting the view also removes it from its parent window, so the window does not delete it a
  // second time.
  delete view_.data();
  answers.answer_next({"/c"});
  answers.answer_next({"/d"});
  process_ui_events();
  EXPECT_EQ(delivered, 0);
}

TEST_F(PickersTest, TheCallersTargetIsPassedThrough) {
  PathAnswers answers;
  for (std::uint8_t target : {0, 1}) {
    // The extra argument is handed back between the path and the window, letting one callback
    // serve several fields. Target 1 asks for a directory, so each answer can be matched to its
    // request.
    widgets::pick_file(window_.get(), view_.data(), target == 1, target,
                       [](PickingView& v, const QString& path, std::uint8_t t, QWidget&) {
                         v.paths.push_back(path);
                         v.targets.push_back(t);
                       });
  }
  EXPECT_FALSE(answers.next().directories);
  answers.answer_next({"/usr/bin/node"});
  EXPECT_TRUE(answers.next().directories);
  answers.answer_next({"/srv"});
  process_ui_events();
  EXPECT_EQ(view_->targets, (std::vector<int>{0, 1}));
  EXPECT_EQ(view_->paths, (std::vector<QString>{"/usr/bin/node", "/srv"}));
}

// Returns the first visible file dialog, or null. Hidden ones are skipped, because a rejected
// dialog may still exist for a while before it is deleted.
QFileDialog* open_dialog() {
  for (QWidget* w : QApplication::allWidgets()) {
    if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// The system dialog stays up while the UI thread goes on; cancelling it delivers nothing.
TEST_F(PickersTest, TheRealDialogNeverBlocks) {
  bool timer_ran = false;
  // The timer fires only when the event loop turns, so it shows that the UI thread kept running
  // with the dialog up.
  QTimer::singleShot(0, [&] { timer_ran = true; });
  pick_folder();
  process_ui_events();
  EXPECT_TRUE(timer_ran);
  // Finding the dialog still open after events have run proves that pick_folder returned without
  // waiting for an answer.
  QFileDialog* dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
  EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
  dialog->reject();
  process_ui_events();
  EXPECT_EQ(open_dialog(), nullptr);

  pick_file(false);
  process_ui_events();
  dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  dialog->reject();
  process_ui_events();
  EXPECT_TRUE(view_->paths.empty());
}

}  // namespace
