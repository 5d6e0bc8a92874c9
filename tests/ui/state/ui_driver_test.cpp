/*
 * Checks the UI test driver itself: that settling drains chains of requests, that a click starts
 * work without finishing it, that typed text arrives whole, and that a prompt can be answered.
 * Results reach their handlers only once the driver processes them, so the tests look at the state
 * both before and after that step.
 */
#include "support/ui_driver.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "support/fixture_home.hpp"
#include "ui/state/request_chain.hpp"

namespace {

using halvane::ui::state::spawn_request;

// Protected inheritance is enough, since each TEST_F body is a member of a class derived from this
// one.
class UiDriverTest : public ::testing::Test, protected test_support::UiDriver {};

TEST_F(UiDriverTest, SettleRunsRequestsThatStartRequestsUntilNoneWaits) {
  QObject owner;
  std::vector<int> applied;
  // A std::function, because a lambda cannot call itself by name. It is captured by reference and
  // must outlive the chain, which settle() finishes here.
  std::function<void(int)> ask = [&](int n) {
    spawn_request(
        &owner, [n] { return n; },
        [&](QObject&, int result) {
          applied.push_back(result);
          if (result < 12) ask(result + 1);
        });
  };
  ask(1);
  EXPECT_TRUE(applied.empty()) << "nothing runs before the test settles";
  settle();
  EXPECT_EQ(applied.size(), 12u);
  EXPECT_EQ(rt_.executor().pending(), 0u);
}

TEST_F(UiDriverTest, AClickStartsItsRequestButLeavesItInFlight) {
  QPushButton button;
  button.setObjectName("go");
  bool applied = false;
  QObject::connect(&button, &QPushButton::clicked, [&] {
    spawn_request(
        &button, [] { return 1; }, [&](QPushButton&, int) { applied = true; });
  });
  button.show();
  click("go");
  EXPECT_EQ(rt_.executor().pending(), 1u);
  EXPECT_FALSE(applied);
  settle();
  EXPECT_TRUE(applied);
}

TEST_F(UiDriverTest, TypesChineseTextAsKeystrokes) {
  QLineEdit field;
  field.setObjectName("name");
  field.show();
  // The emoji takes two UTF-16 units, so typing must not split or lose half of it.
  type("name", "项目 a1 😀");
  EXPECT_EQ(field.text(), "项目 a1 😀");
}

TEST_F(UiDriverTest, AnswerPromptTellsWhatWasAskedAndTheAskerHearsTheAnswer) {
  test_support::FixtureHome home;
  halvane::ui::state::Store store(halvane::ui::state::PrefsFile(home.path() / "desktop-ui.json"));
  watch(store);
  QObject asker;
  std::optional<bool> heard;
  store.confirm("删除项目", "确定删除？", "删除", true).then(&asker, [&](bool yes) {
    heard = yes;
  });
  const auto asked = answer_prompt(false);
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(asked->title, "删除项目");
  EXPECT_EQ(asked->label, "删除");
  EXPECT_TRUE(asked->danger);
  // An empty optional does not equal false, so this also proves that the callback ran before
  // answer_prompt returned.
  EXPECT_EQ(heard, false);
  EXPECT_FALSE(store.state().confirm.has_value());
}

}  // namespace
