// Asking before an action: the answer reaches the view that asked, once, and only a "yes" to the
// newest question acts while that view lives.
#include "ui/state/confirm_then.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <filesystem>
#include <memory>

#include "support/data_home.hpp"
#include "support/fixture_home.hpp"
#include "support/scripted_core.hpp"
#include "support/ui_driver.hpp"
#include "ui/shell/main_window.hpp"

namespace {

using halvane::ui::shell::MainWindow;
using halvane::ui::state::confirm_then;
using halvane::ui::state::PrefsFile;
using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;

// A view that counts what its confirmed action did, with the value captured at the click.
class CountingView : public QWidget {
 public:
  int runs = 0;
  int last_level = -1;
  void ask(int level) {
    confirm_then(this, text::computer_level_question(level), [level](CountingView& view) {
      ++view.runs;
      view.last_level = level;
    });
  }
};

class ConfirmThenTest : public ::testing::Test, protected test_support::UiDriver {
 protected:
  ConfirmThenTest() {
    StoreHandle::install(std::make_unique<Store>(PrefsFile(data_dir_ / "desktop-ui.json")));
    watch(StoreHandle::get());
    window_ = std::make_unique<MainWindow>(StoreHandle::get());
    window_->resize(1120, 760);
    window_->show();
    view_ = std::make_unique<CountingView>();
    settle();
  }
  ~ConfirmThenTest() override {
    view_.reset();
    window_.reset();
    StoreHandle::reset();
  }

  // Nothing was shown or written for the user: no toast, no prompt left, no log line.
  void expect_traceless() {
    EXPECT_TRUE(toasts().empty());
    EXPECT_FALSE(StoreHandle::get().state().confirm.has_value());
    EXPECT_EQ(find("confirm-modal"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(data_dir_ / "logs" / "desktop.log"));
  }

  test_support::FixtureHome home_;
  test_support::ScopedDataHome data_home_{home_.path()};
  const std::filesystem::path data_dir_ = data_home_.data_dir();
  test_support::ScriptedCore core_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<CountingView> view_;
};

TEST_F(ConfirmThenTest, ShowsTheQuestionAndActsOnceOnYes) {
  view_->ask(3);
  settle();
  ASSERT_NE(find("confirm-modal"), nullptr);
  EXPECT_EQ(find<QLabel>("confirm-body")->text().toStdString(),
            text::computer_level_question(3).body);
  QWidget* yes = find("confirm-yes");
  ASSERT_NE(yes, nullptr);
  // A double click: the second lands before the dialog is gone.
  QTest::mouseClick(yes, Qt::LeftButton);
  QTest::mouseClick(yes, Qt::LeftButton);
  settle();
  EXPECT_EQ(view_->runs, 1);
  EXPECT_EQ(view_->last_level, 3);
  EXPECT_EQ(find("confirm-modal"), nullptr);
}

TEST_F(ConfirmThenTest, NoEscapeAndAReleasedViewEndWithoutATrace) {
  view_->ask(1);
  settle();
  click("confirm-no");
  view_->ask(1);
  settle();
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(view_->runs, 0);

  view_->ask(2);
  settle();
  view_.reset();
  click("confirm-yes");
  settle();
  expect_traceless();
}

TEST_F(ConfirmThenTest, OfTwoQuestionsOnlyTheSecondActs) {
  auto other = std::make_unique<CountingView>();
  view_->ask(1);
  settle();
  other->ask(2);
  settle();
  // The replaced question was answered "no" when the second came.
  click("confirm-yes");
  settle();
  EXPECT_EQ(view_->runs, 0);
  EXPECT_EQ(other->runs, 1);
  EXPECT_EQ(other->last_level, 2);

  view_->ask(1);
  settle();
  view_->ask(3);
  settle();
  click("confirm-yes");
  settle();
  EXPECT_EQ(view_->runs, 1);
  EXPECT_EQ(view_->last_level, 3);
  expect_traceless();
}

}  // namespace
