// What a project row starts: renaming in place, the switch with its question, removal with its
// question, the side-panel buttons; and rows that stay the same widgets across renders.
#include <QLineEdit>
#include <QTest>

#include "projects_fixture.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/controls.hpp"

namespace {

using namespace projects_test;
using halvane::ui::pages::projects::PanelKind;

// The smallest reply that counts as success for the rename, switch and remove requests.
constexpr const char* kOk = R"({"ok":true})";

class ProjectRows : public ProjectsFixture {
 protected:
  // Searches the whole window and not a single row, which works because opening one editor closes
  // the other. The result is null while no row is being renamed.
  QLineEdit* editor() const { return find<QLineEdit>("rn-input"); }
  // A failed ASSERT leaves this helper but not the calling test.
  void open_editor(int n) {
    click(in_row(n, "rn"));
    settle();
    ASSERT_NE(editor(), nullptr);
  }
  // The old text is deleted first, as typing alone would add to it. With an empty argument the
  // field is left empty.
  void retype(const QString& text) {
    editor()->selectAll();
    QTest::keyClick(editor(), Qt::Key_Delete);
    type("rn-input", text);
  }
};

TEST_F(ProjectRows, RenameSendsTheTrimmedNameOrNothing) {
  serve({project("p1", "旧名", "/w/a"), project("p2", "b", "/w/b")});
  open();
  core_.ok("POST /v1/projects/rename", kOk);

  struct Case {
    const char* typed;
    bool sends;
  };
  // Blank, the same name, the same name with spaces: the editor closes without a request.
  for (const Case c : {Case{"   ", false}, Case{"旧名", false}, Case{" 旧名\u3000", false}}) {
    open_editor(0);
    EXPECT_EQ(editor()->text(), "旧名");
    retype(QString::fromUtf8(c.typed));
    QTest::keyClick(editor(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(page_->renaming()) << c.typed;
    EXPECT_TRUE(core_.sent_to("POST /v1/projects/rename").empty()) << c.typed;
  }

  open_editor(0);
  retype("");
  // The same button pointer is used before and after retyping: the row updates its button in
  // place, so inert() follows the text.
  auto* ok = in_row<widgets::IconButton>(0, "rn-ok");
  EXPECT_TRUE(ok->inert()) << "nothing to save";
  click(ok);
  EXPECT_TRUE(page_->renaming()) << "an inert save does not close the editor";
  retype("  新名 ");
  EXPECT_FALSE(ok->inert());
  // The new list is scripted before the click because a successful rename reloads the projects.
  // The reload has to find the new name for the last check to hold.
  serve({project("p1", "新名", "/w/a"), project("p2", "b", "/w/b")});
  click(ok);
  settle();
  EXPECT_EQ(bodies("POST /v1/projects/rename"),
            std::vector<std::string>{R"({"id":"p1","name":"新名"})"});
  EXPECT_EQ(toasts().back(), (ShownToast{"已改名为「新名」", ToastKind::Success}));
  EXPECT_FALSE(page_->renaming());
  EXPECT_EQ(shown_names().front(), "新名") << "reloaded";
}

TEST_F(ProjectRows, AFailedRenameKeepsTheEditorAndTheText) {
  serve({project("p1", "a", "/w/a")});
  open();
  core_.on("POST /v1/projects/rename",
           {api::RawResponse{400, R"({"error":{"code":"invalid_name","message":"名称太长"}})"}});
  open_editor(0);
  retype("bad");
  QTest::keyClick(editor(), Qt::Key_Return);
  // Runs the interface events without letting the request finish. settle() here would skip past
  // the busy state that the next two checks look at.
  test_support::process_ui_events();
  EXPECT_TRUE(page_->busy());
  EXPECT_FALSE(editor()->isEnabled()) << "the input is disabled while busy";
  settle();
  EXPECT_EQ(page_->error(), "名称太长");
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(editor()->text(), "bad");
  EXPECT_TRUE(editor()->isEnabled());
  // The one request is the load from opening the page.
  EXPECT_EQ(core_.sent_to("GET /v1/projects").size(), 1u) << "a failure reloads nothing";
}

TEST_F(ProjectRows, TheEditorKeepsItsInputAndCaretAcrossRendersAndReloads) {
  serve({project("p1", "alpha", "/w/a"), project("p2", "beta", "/w/b", true, true, 1)});
  open();
  // A widget has the focus only in an active window, so the test waits for activation before it
  // checks hasFocus().
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  QWidget* second = row(1);
  open_editor(0);
  QLineEdit* input = editor();
  EXPECT_TRUE(input->hasFocus()) << "the editor takes the focus";
  type("rn-input", "-x");
  // The text is "alpha-x" by now. With the caret at 2, the Z gives "alZpha-x" and leaves the caret
  // at 3, which are the values expected after the reload.
  input->setCursorPosition(2);
  type("rn-input", "Z");
  // A reload that changes the other row and this row's name.
  serve({project("p1", "alpha-2", "/w/a"), project("p2", "beta", "/w/b", true, true, 3)});
  click("proj-refresh");
  settle();
  // The reload renamed the project to "alpha-2", yet the open editor keeps its own text. The new
  // name comes into view once the editor closes.
  EXPECT_EQ(editor(), input) << "the same input";
  EXPECT_EQ(input->text(), "alZpha-x");
  EXPECT_EQ(input->cursorPosition(), 3);
  EXPECT_TRUE(input->hasFocus());
  EXPECT_EQ(row(1), second) << "a changed row is updated in place";

  // Opening the editor on the other row closes this one, whose name shows again.
  click(in_row(1, "rn"));
  settle();
  // The page holds the id of the one project being renamed, so "p2" here means that the edit of p1
  // has ended.
  EXPECT_EQ(page_->renaming(), "p2");
  EXPECT_EQ(row(0)->findChild<QLabel*>("proj-name")->text(), "alpha-2");
  EXPECT_EQ(editor()->text(), "beta");
  click(in_row(1, "rn-x"));
  settle();
  EXPECT_EQ(editor(), nullptr);
}

TEST_F(ProjectRows, SwitchingOffAsksSwitchingOnDoesNot) {
  serve({project("p1", "站点", "/w/a", true, true, 3), project("p2", "b", "/w/b", false)});
  open();
  core_.ok("POST /v1/projects/enabled", kOk);
  click(in_row(0, "proj-en"));
  // Answers the open question and returns what it asked, or nothing if none was open. That is why
  // the result is asserted before its fields are read.
  const auto declined = answer_prompt(false);
  ASSERT_TRUE(declined);
  EXPECT_EQ(declined->title, "停用项目");
  EXPECT_EQ(declined->label, "停用");
  EXPECT_TRUE(declined->danger);
  // The paragraph about running tasks takes its number from the last argument of project(), which
  // is 3 for this row.
  EXPECT_EQ(declined->body,
            "停用项目「站点」？\n\n停用后，AI "
            "助手不能再读写这个项目，也不能在里面运行命令（会提示找不到该项目）。"
            "\n\n这个项目还有 3 "
            "个任务在运行，停用不会终止它们。\n\n随时可以重新启用，项目和文件都不会丢。");
  settle();
  EXPECT_TRUE(core_.sent_to("POST /v1/projects/enabled").empty()) << "no sends nothing";

  click(in_row(0, "proj-en"));
  answer_prompt(true);
  settle();
  click(in_row(1, "proj-en"));
  // Checked before settle(), at the moment when a question would be open had the click raised one.
  EXPECT_FALSE(store().state().confirm) << "switching on asks nothing";
  settle();
  EXPECT_EQ(bodies("POST /v1/projects/enabled"),
            (std::vector<std::string>{R"({"id":"p1","enabled":false})",
                                      R"({"id":"p2","enabled":true})"}));
  const auto shown = toasts();
  // The next line subtracts 2 from the size, which would wrap round with fewer than two toasts.
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2], (ShownToast{"已停用「站点」", ToastKind::Info}));
  EXPECT_EQ(shown.back(), (ShownToast{"已启用「b」", ToastKind::Success}));
  // One load from opening the page and one for each of the two switches; the declined question
  // added none.
  EXPECT_EQ(core_.sent_to("GET /v1/projects").size(), 3u) << "each success reloads";
}

TEST_F(ProjectRows, ASwitchConfirmedAfterThePageClosedSendsNothing) {
  serve({project("p1", "a", "/w/a")});
  open();
  click(in_row(0, "proj-en"));
  // The question is held by the store, so it outlives the page and can still be answered. The
  // answer then has no page left to act for.
  delete page_.data();
  answer_prompt(true);
  settle();
  EXPECT_TRUE(core_.sent_to("POST /v1/projects/enabled").empty());
}

TEST_F(ProjectRows, RemovalClosesOnlyThatProjectsPanel) {
  serve({project("p1", "a", "/w/a"), project("p2", "b", "/w/b")});
  open();
  core_.ok("POST /v1/projects/remove", kOk);
  click(in_row(0, "proj-mem"));
  settle();
  // The button of the open panel is drawn as primary and its neighbour as secondary, which marks
  // the panel in use.
  EXPECT_EQ(in_row<widgets::Button>(0, "proj-mem")->el().kind(), widgets::BtnKind::Primary);
  EXPECT_EQ(in_row<widgets::Button>(0, "proj-skill")->el().kind(), widgets::BtnKind::Secondary);

  // Removing the other project leaves the panel open.
  serve({project("p1", "a", "/w/a")});
  click(in_row(1, "proj-del"));
  const auto asked = answer_prompt(true);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->title, "移除项目");
  EXPECT_EQ(asked->body,
            "从 Halvane 移除项目「b」？\n\nAI "
            "助手之后不能再使用它。电脑上的文件夹和文件不会被删除，之后可以重新添加。");
  settle();
  EXPECT_EQ(toasts().back(), (ShownToast{"已移除「b」", ToastKind::Success}));
  // The open panel belongs to p1, so the removal of p2 and the reload after it leave it alone.
  ASSERT_TRUE(page_->open_panel());

  // The empty list has to be scripted before the removal, whose success loads the projects again.
  serve({});
  click(in_row(0, "proj-del"));
  answer_prompt(true);
  settle();
  EXPECT_FALSE(page_->open_panel());
  EXPECT_EQ(bodies("POST /v1/projects/remove"),
            (std::vector<std::string>{R"({"id":"p2"})", R"({"id":"p1"})"}));
}

TEST_F(ProjectRows, PanelButtonsOpenReplaceAndClose) {
  serve({project("p1", "a", "/w/a"), project("p2", "b", "/w/b")});
  open();
  using Panel = Projects::OpenPanel;
  click(in_row(0, "proj-skill"));
  // Checked straight after the click, without settle(): the page records the open panel at once
  // and needs no reply from the core for that.
  EXPECT_EQ(page_->open_panel(), (Panel{"p1", PanelKind::Skills}));
  click(in_row(0, "proj-mem"));
  EXPECT_EQ(page_->open_panel(), (Panel{"p1", PanelKind::Memory}));
  // The same kind of panel on another row replaces the open one, because the project is part of
  // what identifies a panel. The repeated click after it matches both parts and closes the panel.
  click(in_row(1, "proj-mem"));
  EXPECT_EQ(page_->open_panel(), (Panel{"p2", PanelKind::Memory}));
  click(in_row(1, "proj-mem"));
  EXPECT_FALSE(page_->open_panel());
}

}  // namespace
