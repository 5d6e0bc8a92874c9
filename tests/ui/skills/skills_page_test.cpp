// The skills page on a scripted core: folder cards and skill rows, the assistants' list block,
// the empty and failed states, removing a folder, and what a running save locks.
#include <QLineEdit>

#include "skills_fixture.hpp"
#include "ui/widgets/controls.hpp"

namespace {

using namespace skills_test;
using halvane::ui::state::PageKind;

constexpr const char* kOpen = "POST /v1/skills/open";

// /a with a usable skill, one without SKILL.md and a conflicting one with scripts; /b with one;
// /c unusable with a problem (its skill is not shown); /d truncated and empty.
std::vector<Root> four_folders() {
  // Widget ids follow this order: a skill's number is its folder's position times 1000 plus its
  // own position. Gamma is gskill-2, delta is gskill-1000 and eps would be gskill-2000.
  return {
      {"/a", {{"alpha", "Alpha"}, {"beta", "", "缺少 SKILL.md"}, {"gamma", "Gamma", "", true, 2}}},
      {"/b", {{"delta", "Delta"}}},
      {"/c", {{"eps", "Eps"}}, false, "文件夹不存在"},
      {"/d", {}, true, "", true}};
}

class SkillsPageTest : public SkillsFixture {};

// The page is built by hand and looked at before settle(), while the list request is still open;
// that is when the loading text and the locked template button can be seen.
TEST_F(SkillsPageTest, FolderCardsAndSkillRowsShowWhatTheCoreReported) {
  list(four_folders(), "- Alpha\n");
  page_ = new Skills(store(), &window_);
  page_->resize(window_.size());
  window_.show();
  test_support::process_ui_events();
  EXPECT_TRUE(texts_in("skills-page").contains("加载中…"));
  EXPECT_TRUE(disabled("gsk-templates")) << "nothing loaded yet";
  settle();

  EXPECT_FALSE(disabled("gsk-templates"));
  // 3 + 1 + 1 + 0 skills: eps counts in the total although its unusable folder shows no row for
  // it.
  EXPECT_EQ(texts_in("gsk-totals"), "共 4 个文件夹 · 5 个 Skill");
  EXPECT_TRUE(texts_in("gsk-root-0").contains("3 个 Skill"));
  for (const char* id : {"gskill-0", "gskill-1", "gskill-2", "gskill-1000", "gsk-new-1"}) {
    EXPECT_NE(find(id), nullptr) << id;
  }
  EXPECT_TRUE(texts_in("gskill-0").startsWith("Alpha|alpha|"));
  EXPECT_TRUE(texts_in("gskill-1").startsWith("beta|beta|"))
      << "no name: the folder's name, then the folder's name again";
  EXPECT_TRUE(texts_in("gskill-1").contains("缺少 SKILL.md"));
  EXPECT_NE(find("gskill-1")->graphicsEffect(), nullptr) << "a skill with a problem is dimmed";
  EXPECT_TRUE(texts_in("gskill-2").contains("重名，AI 助手找不到它|2 个脚本"));

  // The unusable folder: its problem only, no new or open button, still a remove button.
  EXPECT_EQ(texts_in("gsk-root-2"), "/c|不可用|文件夹不存在");
  EXPECT_EQ(find("gskill-2000"), nullptr);
  EXPECT_EQ(find("gsk-new-2"), nullptr);
  EXPECT_EQ(find("gsk-open-2"), nullptr);
  EXPECT_NE(find("gsk-del-2"), nullptr);
  EXPECT_EQ(texts_in("gsk-root-3"),
            "/d|0 个 Skill|Skill 太多了（超过 256 个），AI 助手可能找不到它们，请删减一些。|"
            "这个文件夹里还没有 Skill。点「新建」会生成 <名称>/SKILL.md 模板。");
}

// Pointers are compared, not texts, because rebuilt widgets would show the same words. Beta goes
// and zeta comes, so gamma moves from gskill-2 to gskill-1, zeta becomes gskill-1001 and the total
// stays 2 + 2 + 1 + 0 = 5.
TEST_F(SkillsPageTest, AReloadKeepsUnchangedCardsAndRowsAsTheSameWidgets) {
  list(four_folders());
  open_page();
  QWidget* card = find("gsk-root-0");
  QWidget* row = find("gskill-0");
  auto changed = four_folders();
  changed[1].skills.push_back({"zeta", "Zeta"});
  changed[0].skills.erase(changed[0].skills.begin() + 1);
  list(changed);
  page_->reload();
  settle();
  EXPECT_EQ(find("gsk-root-0"), card);
  EXPECT_EQ(find("gskill-0"), row);
  EXPECT_TRUE(texts_in("gskill-1").startsWith("Gamma")) << "the rows after the gone one move up";
  EXPECT_NE(find("gskill-1001"), nullptr);
  EXPECT_EQ(texts_in("gsk-totals"), "共 4 个文件夹 · 5 个 Skill");
}

// Paths and names are not unique keys here. If old and new rows were matched by name alone, both x
// rows could land on one widget; each must get its own and keep it across a reload.
TEST_F(SkillsPageTest, ARepeatedFolderOrSkillNameStillGetsARowOfItsOwn) {
  list({{"/a", {{"x", "X"}, {"x", "X"}}}, {"/a"}});
  open_page();
  const std::vector<QWidget*> shown = {find("gsk-root-0"), find("gsk-root-1"), find("gskill-0"),
                                       find("gskill-1")};
  // Stop on a null now: a widget missing both before and after the reload would compare equal at
  // the end.
  for (QWidget* w : shown) ASSERT_NE(w, nullptr);
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_NE(shown[2], shown[3]);
  page_->reload();
  settle();
  EXPECT_EQ((std::vector<QWidget*>{find("gsk-root-0"), find("gsk-root-1"), find("gskill-0"),
                                   find("gskill-1")}),
            shown);
}

// With an empty hint, one skill free of problems and conflicts brings up the "not generated yet"
// notice, while broken or conflicting skills alone, or no folder, leave the block empty. A hint
// that is there is offered even when the only skill is broken.
TEST_F(SkillsPageTest, TheAssistantsListBlockFollowsUsableSkillsAndTheHint) {
  struct Case {
    std::vector<Root> roots;
    std::string hint;
    QString shown;
  };
  const QString missing = "清单还没生成：后台服务可能还没准备好，AI 助手暂时发现不了这些 Skill。";
  const QString ready = "AI 助手连接时会看到下面这份清单，所以它知道有哪些 Skill 可用。|查看原文";
  const std::vector<Case> cases = {
      {{{"/a", {{"alpha", "Alpha"}}}}, "", missing},
      {{{"/a", {{"x", "", "坏了"}, {"y", "Y", "", true}}}}, "", ""},
      {{}, "", ""},
      {{{"/a", {{"x", "", "坏了"}}}}, "  - Alpha\n", ready},
  };
  for (const Case& c : cases) {
    list(c.roots, c.hint);
    open_page();
    EXPECT_EQ(texts_in("gsk-hint"), c.shown) << c.shown.toStdString();
    // The next case then opens a new page, so nothing shown for this one carries over.
    delete page_.data();
  }

  // The hint arrives with blank lines and an indent around it; the block shows it trimmed at both
  // ends, with the line break inside kept.
  list({{"/a", {{"alpha", "Alpha"}}}}, "\n  这台电脑上可用的 Skill：\n- Alpha\n\n");
  open_page();
  click("toggle-hint");
  test_support::process_ui_events();
  EXPECT_TRUE(page_->show_hint());
  EXPECT_EQ(texts_in("gsk-hint"),
            "AI 助手连接时会看到下面这份清单，所以它知道有哪些 Skill 可用。|收起|"
            "这台电脑上可用的 Skill：\n- Alpha");
  click("toggle-hint");
  test_support::process_ui_events();
  EXPECT_EQ(texts_in("gsk-hint"), ready);
}

// A failed first load still ends the loading state: with no list to show, the page offers the
// empty-folder view and its template buttons work, so the user is not stuck.
TEST_F(SkillsPageTest, AFailedFirstLoadShowsTheErrorAndTheEmptyFolderHero) {
  core_.on(kList, {refusal(500, "后台服务出错了")});
  open_page();
  EXPECT_EQ(texts_in("gsk-error"), "后台服务出错了");
  EXPECT_TRUE(texts_in("gsk-empty").startsWith("文件夹|还没有全局 Skill 文件夹"));
  EXPECT_FALSE(disabled("gsk-templates"));
  EXPECT_FALSE(disabled("gsk-empty-templates"));

  // The next good load clears the error; a later failed one keeps the list.
  list({{"/a", {{"alpha", "Alpha"}}}});
  page_->reload();
  settle();
  EXPECT_EQ(find("gsk-error"), nullptr);
  core_.on(kList, {refusal(500, "又出错了")});
  page_->reload();
  settle();
  EXPECT_EQ(texts_in("gsk-error"), "又出错了");
  EXPECT_NE(find("gskill-0"), nullptr);

  click("go-projects");
  EXPECT_EQ(store().state().page, PageKind::Projects);
}

TEST_F(SkillsPageTest, RemovalAsksTheLongOrShortQuestionAndSendsTheListWithoutTheFolder) {
  list({{"/a", {{"alpha", "Alpha"}}}, {"/b"}});
  open_page();
  const QString long_body =
      "不再把「/a」作为全局 Skill 文件夹？\n\n里面的 1 个 Skill "
      "会对所有项目失效，但文件夹和文件不会被删除。";
  struct Case {
    std::string path;
    QString body;
  };
  for (const Case& c : std::vector<Case>{{"/a", long_body},
                                         {"/b", "移除「/b」？文件夹和文件不会被删除。"},
                                         {"/gone", "移除「/gone」？文件夹和文件不会被删除。"}}) {
    // Called directly, since /gone has no card and so no button to click. A folder without skills
    // and one that is not on the list both get the short question.
    page_->confirm_remove_folder(c.path);
    const auto asked = answer_prompt(false);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->body, c.body);
    EXPECT_EQ(asked->title, "移除文件夹");
    EXPECT_EQ(asked->label, "移除");
    EXPECT_TRUE(asked->danger);
  }
  settle();
  EXPECT_TRUE(core_.sent_to(kRoots).empty()) << "no: nothing sent";

  core_.ok(kRoots, R"({"ok":true})");
  click(find("gsk-del-0"));
  answer_prompt(true);
  EXPECT_TRUE(page_->busy());
  settle();
  // A removal sends the whole remaining list, not the folder to drop: of /a and /b, only /b is
  // left.
  EXPECT_EQ(bodies(kRoots), std::vector<std::string>{R"({"roots":["/b"]})"});
  ASSERT_FALSE(toasts().empty());
  EXPECT_EQ(toasts().back(), ShownToast("已移除文件夹", ToastKind::Success));
  EXPECT_EQ(core_.sent_to(kList).size(), 2u) << "reloaded after the save";
}

// The running save already carries a list with /a in it. Acting on the late "yes" would send a
// second list while the first is still open, so the answer is dropped and exactly one body is
// expected.
TEST_F(SkillsPageTest, AConfirmationAnsweredWhileASaveRunsSendsNothing) {
  list({{"/a"}, {"/b"}});
  core_.ok(kRoots, R"({"ok":true})");
  open_page();
  click(find("gsk-del-0"));
  ASSERT_TRUE(store().state().confirm);
  // The add starts while the question is open.
  type_folder(QString::fromStdString(home_.path().string()));
  press_enter("root-input");
  ASSERT_TRUE(page_->busy());
  answer_prompt(true);
  settle();
  EXPECT_EQ(bodies(kRoots),
            std::vector<std::string>{R"({"roots":["/a","/b",")" + home_.path().string() + "\"]}"});
}

// The locks are checked between the click and settle(), while the reply is outstanding. After the
// refusal the add button works again, the list still has one folder, and the input holds the text
// as typed, spaces included, so the user can correct it.
TEST_F(SkillsPageTest, ARunningSaveDisablesEveryChangeAndAFailureKeepsTheTypedPath) {
  list({{"/a"}});
  core_.on(kRoots, {refusal(400, "Skill 文件夹必须是完整路径。")});
  open_page();
  const QString typed = QString::fromStdString(home_.path().string());
  type_folder("  " + typed + " ");
  click("root-add");
  for (const char* id : {"gsk-templates", "root-browse", "root-add", "gsk-new-0", "gsk-open-0"}) {
    EXPECT_TRUE(disabled(id)) << id;
  }
  auto* remove = find<widgets::IconButton>("gsk-del-0");
  ASSERT_NE(remove, nullptr);
  EXPECT_TRUE(remove->inert());
  click(remove);
  EXPECT_FALSE(store().state().confirm) << "an inert remove button asks nothing";
  press_enter("root-input");
  settle();

  EXPECT_EQ(core_.sent_to(kRoots).size(), 1u) << "Enter during the save sent nothing";
  EXPECT_EQ(texts_in("gsk-error"), "Skill 文件夹必须是完整路径。");
  EXPECT_EQ(find<QLineEdit>("root-input")->text(), "  " + typed + " ");
  EXPECT_FALSE(page_->busy());
  EXPECT_FALSE(disabled("root-add"));
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(page_->list()->roots.size(), 1u);
}

// Two replies are scripted in order: the first open is refused, the second succeeds. Success
// brings no toast; what shows is that the earlier error goes away.
TEST_F(SkillsPageTest, OpeningAFolderShowsOnlyAFailure) {
  list({{"/a"}});
  core_.on(kOpen, {refusal(404, "没有这个 Skill 文件夹。"), test_support::ok_reply("{}")});
  open_page();
  click("gsk-open-0");
  settle();
  EXPECT_EQ(bodies(kOpen), std::vector<std::string>{R"({"root":"/a"})"});
  EXPECT_EQ(texts_in("gsk-error"), "没有这个 Skill 文件夹。");
  click("gsk-open-0");
  settle();
  EXPECT_EQ(find("gsk-error"), nullptr) << "the next open clears the error";
  EXPECT_TRUE(toasts().empty());
}

}  // namespace
