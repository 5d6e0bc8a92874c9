// The new-skill modal on a scripted core: blank fields, the lock while the core works, success
// and refusal, and an answer that finds the modal gone.
#include <QApplication>
#include <QLineEdit>

#include "skills_fixture.hpp"
#include "ui/shell/shell.hpp"

namespace {

using namespace skills_test;
using halvane::ui::shell::dismiss_on_escape;

// One key serves both to script the reply and to look up the requests that were sent.
constexpr const char* kCreate = "POST /v1/skills/create";

class SkillNewTest : public SkillsFixture {
 protected:
  // The list reply is scripted before the page opens, because opening settles the first load. The
  // single folder gets index 0, hence gsk-new-0. Returns null when the modal slot holds no
  // SkillNew.
  SkillNew* open_new() {
    list({{"/home/me/skills", {{"alpha", "Alpha"}}}});
    open_page();
    click("gsk-new-0");
    return modal<SkillNew>();
  }
  void set(const QString& id, const QString& text) {
    find<QLineEdit>(id)->setText(text);
    test_support::process_ui_events();
  }
};

TEST_F(SkillNewTest, BlankFieldsKeepCreateDisabledAndEnterSendsNothing) {
  SkillNew* m = open_new();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(texts_in("gsk-new-modal").startsWith("新建全局 Skill|/home/me/skills|"));
  EXPECT_EQ(QApplication::focusWidget(), find("gsk-name"));
  EXPECT_FALSE(store().state().modal_busy);
  struct Case {
    QString name, description;
  };
  // Each case leaves one field blank: empty, spaces with a tab, or U+3000, the full-width space,
  // which must count as blank too.
  for (const Case& c : std::vector<Case>{
           {"", "写提交信息时用"}, {"commit", "  \t "}, {"\u3000", "写提交信息时用"}}) {
    set("gsk-name", c.name);
    set("gsk-description", c.description);
    EXPECT_TRUE(disabled("gsk-save")) << c.name.toStdString() << "/" << c.description.toStdString();
    // Enter does not go through the disabled button, so it is tried in both fields.
    press_enter("gsk-name");
    press_enter("gsk-description");
  }
  // Lets any request that was started by mistake reach the core before the count is read.
  settle();
  EXPECT_TRUE(core_.sent_to(kCreate).empty());
  EXPECT_FALSE(m->busy());
}

TEST_F(SkillNewTest, TheModalIsLockedWhileTheCoreWorksAndARefusalUnlocksIt) {
  core_.on(kCreate, {refusal(409, "已经有同名的 Skill 了。")});
  SkillNew* m = open_new();
  ASSERT_NE(m, nullptr);
  set("gsk-name", " alpha ");
  set("gsk-description", " 写提交信息时用 ");
  // The answer is not handled until settle() below, so the checks up to there see the modal in its
  // locked state.
  press_enter("gsk-description", Qt::ShiftModifier);
  ASSERT_TRUE(m->busy()) << "Enter with a modifier creates too";
  EXPECT_TRUE(store().state().modal_busy);
  for (const char* id : {"gsk-name", "gsk-description"}) EXPECT_FALSE(find(id)->isEnabled()) << id;
  EXPECT_TRUE(disabled("gsk-save"));
  EXPECT_TRUE(disabled("gsk-cancel"));
  dismiss_on_escape(store());
  EXPECT_EQ(store().state().modal.data(), m) << "Escape leaves a locked modal open";
  // A second Enter while locked; the single body expected below shows that it sent nothing.
  press_enter("gsk-name");
  settle();

  // The typed " alpha " goes out as "alpha", so the trimming happens in the request while the
  // field keeps its spaces.
  EXPECT_EQ(bodies(kCreate),
            std::vector<std::string>{
                R"({"root":"/home/me/skills","name":"alpha","description":"写提交信息时用"})"});
  EXPECT_EQ(texts_in("gsk-new-error"), "已经有同名的 Skill 了。");
  EXPECT_FALSE(store().state().modal_busy);
  EXPECT_FALSE(disabled("gsk-save"));
  EXPECT_EQ(find<QLineEdit>("gsk-name")->text(), " alpha ") << "the typed texts stay";
  EXPECT_TRUE(toasts().empty());
  // The same Escape that was ignored during the request closes the modal once the refusal has
  // unlocked it.
  dismiss_on_escape(store());
  EXPECT_FALSE(store().state().modal);
}

TEST_F(SkillNewTest, SuccessToastsTheCoresNameClosesAndReloadsThePage) {
  core_.ok(kCreate, R"({"name":"commit-rules","path":"/home/me/skills/commit-rules"})");
  SkillNew* m = open_new();
  ASSERT_NE(m, nullptr);
  set("gsk-name", "Commit Rules");
  set("gsk-description", "写提交信息时用");
  click("gsk-save");
  settle();
  ASSERT_FALSE(toasts().empty());
  // The toast carries "commit-rules" from the reply, not the typed "Commit Rules".
  EXPECT_EQ(toasts().back(),
            ShownToast("已创建「commit-rules」，打开文件夹编辑 SKILL.md 即可", ToastKind::Success));
  EXPECT_FALSE(store().state().modal);
  EXPECT_FALSE(store().state().modal_busy);
  // One request from opening the page and one from the reload after the creation.
  EXPECT_EQ(core_.sent_to(kList).size(), 2u);
}

TEST_F(SkillNewTest, AnAnswerForAClosedModalOrAGonePageIsDropped) {
  core_.ok(kCreate, R"({"name":"x","path":"/home/me/skills/x"})");
  ASSERT_NE(open_new(), nullptr);
  set("gsk-name", "x");
  set("gsk-description", "y");
  click("gsk-save");
  // The modal closes with the request still pending; settle() then delivers an answer that has no
  // modal to go to.
  store().close_modal();
  settle();
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(core_.sent_to(kList).size(), 1u) << "no reload";

  // The page went while the modal stayed: the toast still shows, nothing reloads.
  click("gsk-new-0");
  // This call also moves the dialog into the window, which puts its fields in place for set() and
  // keeps it from going down with the page deleted below.
  ASSERT_NE(modal<SkillNew>(), nullptr);
  set("gsk-name", "x");
  set("gsk-description", "y");
  click("gsk-save");
  // page_ is a QPointer, so it turns null here and the fixture's destructor deletes nothing a
  // second time.
  delete page_.data();
  settle();
  ASSERT_FALSE(toasts().empty());
  EXPECT_FALSE(store().state().modal);
  EXPECT_EQ(core_.sent_to(kList).size(), 1u);
}

}  // namespace
