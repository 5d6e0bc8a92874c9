// A project's skills panel on a scripted core: opened from its row, the list with its pills and
// pages, the new-skill form and what a create or a refusal leaves behind.
#include "ui/pages/projects/skills_panel.hpp"

#include <QLineEdit>
#include <QTest>

#include "projects_fixture.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/pager.hpp"

namespace {

using namespace projects_test;
using halvane::ui::pages::projects::PanelKind;
using halvane::ui::pages::projects::SkillsPanel;

// Method, space and path, the form ScriptedCore takes both for scripting a reply and for looking
// up what was sent.
const std::string kList = "POST /v1/projects/skills/list";
const std::string kCreate = "POST /v1/projects/skills/create";
const std::string kOpen = "POST /v1/projects/skills/open";

api::Json skill(const std::string& package, std::optional<std::string> name = std::nullopt,
                std::optional<std::string> description = std::nullopt,
                std::optional<std::string> problem = std::nullopt, bool conflict = false) {
  // The optional fields are left out when not given, so the panel meets a missing key and not a
  // null.
  api::Json s{{"package", package}, {"conflict", conflict}, {"scripts", 0}};
  if (name) s["name"] = *name;
  if (description) s["description"] = *description;
  if (problem) s["problem"] = *problem;
  return s;
}

std::string listing(const api::Json& skills, bool exists = true, bool truncated = false) {
  // The folder is fixed to that of project p1, whichever project asks for the list.
  return api::Json{{"dir", "/w/a/.agents/skills"},
                   {"exists", exists},
                   {"truncated", truncated},
                   {"skills", skills}}
      .dump();
}

class SkillsPanelTest : public ProjectsFixture {
 protected:
  SkillsPanel* open_panel(const std::string& list) {
    serve({project("p1", "a", "/w/a"), project("p2", "b", "/w/b")});
    // Scripted before the click, since the panel asks for its list as soon as it opens.
    core_.ok(kList, list);
    open();
    click(in_row(0, "proj-skill"));
    settle();
    // The cast relies on the click above having opened the skills panel and not the memory one.
    return static_cast<SkillsPanel*>(page_->panel_view());
  }
  bool live(const QString& id) const {
    auto* b = find<widgets::Button>(id);
    return b && b->el().is_live();
  }
  QStringList row_texts(int n) const {
    // A row that does not exist gives an empty list. For one that does, the texts come as title,
    // description and pill.
    QStringList out;
    if (QWidget* r = find(QStringLiteral("sk-row-%1").arg(n))) {
      for (auto* l : r->findChildren<QLabel*>()) out << l->text();
    }
    return out;
  }
  void fill(const QString& name, const QString& description) {
    type("sk-name", name);
    type("sk-description", description);
  }
};

TEST_F(SkillsPanelTest, PanelsOpenUnderTheirRowReplaceAndClose) {
  serve({project("p1", "a", "/w/a"), project("p2", "b", "/w/b")});
  core_.ok(kList, listing(api::Json::array()));
  core_.ok("POST /v1/memory", "{}");
  open();
  click(in_row(0, "proj-mem"));
  settle();
  // Opening the memory panel sends two requests with the same body.
  EXPECT_EQ(bodies("POST /v1/memory"),
            (std::vector<std::string>{R"({"project":"p1"})", R"({"project":"p1"})"}));
  ASSERT_NE(page_->panel_view(), nullptr);
  EXPECT_EQ(page_->panel_view()->objectName(), "mem-panel");
  // The panel is a sibling of its row: both have the same parent, which is how the test tells
  // whose panel it is.
  EXPECT_EQ(page_->panel_view()->parentWidget(), row(0)->parentWidget()) << "under its row";
  EXPECT_TRUE(page_->panel_view()->isVisibleTo(page_));

  click(in_row(0, "proj-skill"));
  settle();
  EXPECT_EQ(page_->panel_view()->objectName(), "sk-panel");
  EXPECT_EQ(find("mem-panel"), nullptr) << "the memory panel is gone";
  EXPECT_EQ(bodies(kList), std::vector<std::string>{R"({"id":"p1"})"});

  click(in_row(1, "proj-skill"));
  settle();
  EXPECT_EQ(page_->panel_view()->parentWidget(), row(1)->parentWidget());
  EXPECT_EQ(bodies(kList).back(), R"({"id":"p2"})") << "a new panel loads anew";
  // A second click on the same button closes the panel, and at once, with no settle() needed.
  click(in_row(1, "proj-skill"));
  EXPECT_EQ(page_->panel_view(), nullptr);
  EXPECT_EQ(find("sk-panel"), nullptr);

  // A search that hides the row keeps the panel aside, and it comes back with the row.
  click(in_row(0, "proj-skill"));
  settle();
  // Goes null if the panel is deleted, so the checks below can tell a hidden panel from one closed
  // and built again.
  QPointer<QWidget> panel = page_->panel_view();
  // "b" is in neither the name "a" nor the path "/w/a", so the first row is filtered out and its
  // panel with it.
  page_->search_input()->setText("b");
  test_support::process_ui_events();
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->isVisibleTo(page_));
  page_->search_input()->clear();
  test_support::process_ui_events();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->isVisibleTo(page_));
}

TEST_F(SkillsPanelTest, PillsTitlesAndTheEmptyTexts) {
  // The first skill has both a problem and a name conflict, the second just the conflict, the
  // third no optional field.
  open_panel(listing({skill("a-pkg", "alpha", "读这个", "SKILL.md 缺少 name", true),
                      skill("b-pkg", "beta", std::nullopt, std::nullopt, true), skill("c-pkg")},
                     true, true));
  // A problem outranks a conflict, and one pill is shown. Without a problem the conflict shows,
  // and without either 可用. A missing name falls back to the package, a missing description to a
  // dash.
  EXPECT_EQ(row_texts(0), (QStringList{"alpha", "读这个", "SKILL.md 缺少 name"}));
  EXPECT_EQ(row_texts(1), (QStringList{"beta", "—", "重名，AI 助手找不到它"}));
  EXPECT_EQ(row_texts(2), (QStringList{"c-pkg", "—", "可用"}));
  EXPECT_NE(find("sk-truncated"), nullptr);
  EXPECT_FALSE(find("sk-pager")->isVisibleTo(page_));

  for (bool exists : {false, true}) {
    core_.ok(kList, listing(api::Json::array(), exists));
    // Called twice on purpose: the first call closes the panel that is open, the second opens a
    // new one, which loads the list just scripted.
    page_->open_project_panels(page_->projects()->at(0), PanelKind::Skills);
    page_->open_project_panels(page_->projects()->at(0), PanelKind::Skills);
    settle();
    // With no skills, the text depends on whether the folder exists yet; if not, it adds that the
    // folder will be made when needed.
    EXPECT_EQ(find<QLabel>("sk-empty")->text(),
              exists ? "还没有 Skill。" : "还没有 Skill。文件夹会在新建或打开时自动创建。");
  }
}

TEST_F(SkillsPanelTest, ElevenSkillsMakeTwoPages) {
  api::Json skills = api::Json::array();
  for (int i = 0; i < 11; ++i) skills.push_back(skill("s" + std::to_string(i)));
  SkillsPanel* panel = open_panel(listing(skills));
  auto* pager = find<widgets::Pager>("sk-pager");
  ASSERT_TRUE(pager->isVisibleTo(page_));
  bool summary = false;
  // The pager has several labels, so the total is searched for among them all.
  for (auto* l : pager->findChildren<QLabel*>()) summary |= l->text() == "共 11 个";
  EXPECT_TRUE(summary);
  click("sk-pager-next");
  test_support::process_ui_events();
  EXPECT_EQ(panel->page(), 1u);
  // Ten skills fill the first page, leaving s10 alone on the second. Row numbers start again at 0
  // on each page, so sk-row-1 is missing.
  EXPECT_EQ(row_texts(0).front(), "s10");
  EXPECT_EQ(find("sk-row-1"), nullptr);
}

// In a page about as narrow as the smallest window's, the two hints wrap to different heights;
// the inputs above them still share their line.
TEST_F(SkillsPanelTest, TheFormsTwoInputsShareTheirLineInANarrowPage) {
  // Must come before the page opens, because open() takes the page's size from the window.
  window_.resize(460, 900);
  open_panel(listing(api::Json::array()));
  click("sk-new");
  settle();
  // Measured from the window, since y() is relative to a widget's parent and the two inputs need
  // not share one.
  const auto top = [this](const char* id) { return find(id)->mapTo(&window_, QPoint(0, 0)).y(); };
  EXPECT_EQ(top("sk-name"), top("sk-description"));
}

TEST_F(SkillsPanelTest, CreateSendsOnceEmptiesAndClosesTheForm) {
  SkillsPanel* panel = open_panel(listing(api::Json::array(), false));
  EXPECT_FALSE(find("sk-form")->isVisibleTo(page_));
  click("sk-new");
  EXPECT_TRUE(find("sk-form")->isVisibleTo(page_));
  EXPECT_TRUE(panel->name_input()->hasFocus());
  // Spaces do not count as a name, even with a description given.
  fill("  ", "说明");
  EXPECT_FALSE(live("sk-create")) << "a blank name";
  // Return must obey the same rule as the button: with a blank name nothing is queued.
  QTest::keyClick(panel->description_input(), Qt::Key_Return);
  EXPECT_EQ(rt_.executor().pending(), 0u);

  core_.ok(kCreate, R"({"name":"build-guide","path":"/w/a/.agents/skills/build-guide/SKILL.md"})");
  panel->name_input()->setText(" build-guide ");
  test_support::process_ui_events();
  EXPECT_TRUE(live("sk-create"));
  // Return is pressed in both fields before any events are processed, so the second press arrives
  // while the first create is pending and must not send another.
  QTest::keyClick(panel->name_input(), Qt::Key_Return);
  QTest::keyClick(panel->description_input(), Qt::Key_Return);
  test_support::process_ui_events();
  EXPECT_TRUE(panel->busy());
  EXPECT_FALSE(live("sk-create"));
  EXPECT_FALSE(live("sk-open"));
  // Cancel stays live while the create runs; creating and opening the folder do not.
  EXPECT_TRUE(live("sk-cancel"));
  settle();
  // A single body shows that the second Return sent nothing, and the spaces around the name were
  // trimmed.
  EXPECT_EQ(bodies(kCreate),
            std::vector<std::string>{R"({"id":"p1","name":"build-guide","description":"说明"})"});
  EXPECT_EQ(toasts().back(), (ShownToast{"已创建「build-guide」，打开文件夹编辑 SKILL.md 即可",
                                         ToastKind::Success}));
  EXPECT_TRUE(panel->name_input()->text().isEmpty());
  EXPECT_TRUE(panel->description_input()->text().isEmpty());
  EXPECT_FALSE(panel->form_open());
  // One list on opening, one after the create.
  EXPECT_EQ(core_.sent_to(kList).size(), 2u);
}

TEST_F(SkillsPanelTest, ARefusalKeepsTheFormAndTheNextTryClearsIt) {
  SkillsPanel* panel = open_panel(listing(api::Json::array()));
  // This refusal answers both tries below.
  core_.on(kCreate,
           {api::RawResponse{
               409, R"({"error":{"code":"skill_refused","message":"已经有同名的 Skill 了。"}})"}});
  click("sk-new");
  fill("dup", "说明");
  click("sk-create");
  settle();
  // The message from the core's reply is shown unchanged, and the typed name stays for another
  // try.
  EXPECT_EQ(panel->error(), "已经有同名的 Skill 了。");
  EXPECT_NE(find("sk-error"), nullptr);
  EXPECT_TRUE(panel->form_open());
  EXPECT_EQ(panel->name_input()->text(), "dup");
  EXPECT_TRUE(toasts().empty());
  click("sk-create");
  // Checked before settle(): the old error goes when the try starts, not when its answer comes.
  EXPECT_TRUE(panel->error().empty());
  settle();

  // Cancel keeps the texts; the open button creates the folder and lists again.
  click("sk-cancel");
  EXPECT_FALSE(panel->form_open());
  EXPECT_EQ(panel->name_input()->text(), "dup");
  core_.ok(kOpen, R"({"ok":true})");
  // Counted here so that the check at the end sees just what the open button adds.
  const std::size_t lists = core_.sent_to(kList).size();
  ASSERT_FALSE(panel->error().empty()) << "the second try was refused too";
  click("sk-open");
  EXPECT_TRUE(panel->error().empty()) << "opening the folder empties the error first";
  settle();
  EXPECT_EQ(bodies(kOpen), std::vector<std::string>{R"({"id":"p1"})"});
  EXPECT_EQ(core_.sent_to(kList).size(), lists + 1);
}

TEST_F(SkillsPanelTest, ACreateAnsweredAfterThePanelClosedChangesNothing) {
  SkillsPanel* panel = open_panel(listing(api::Json::array()));
  core_.ok(kCreate, R"({"name":"x","path":"/p"})");
  click("sk-new");
  fill("x", "y");
  click("sk-create");
  EXPECT_TRUE(panel->busy());
  // Closes the panel while its create is still queued, so `panel` must not be used after this
  // line.
  click(in_row(0, "proj-skill"));
  settle();
  EXPECT_EQ(page_->panel_view(), nullptr);
  // Closing does not call the request back: the create reaches the core once, and its answer
  // raises no toast.
  EXPECT_EQ(core_.sent_to(kCreate).size(), 1u);
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(core_.sent_to(kList).size(), 1u) << "no reload for a panel that is gone";
}

}  // namespace
