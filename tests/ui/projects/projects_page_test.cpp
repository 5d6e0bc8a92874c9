// The projects page on a scripted core: loading and sharing the list, search and paging, the
// store sync, and what the busy flag keeps from happening twice.
#include <QLineEdit>

#include "projects_fixture.hpp"
#include "text/search_terms.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/pager.hpp"

namespace {

using namespace projects_test;

class ProjectsPage : public ProjectsFixture {};

// A missing button counts as not live.
bool live(widgets::Button* button) { return button && button->el().is_live(); }

// The core's refusal of a folder it already has; the page is expected to show the message text as
// it stands.
constexpr const char* kExists =
    R"({"error":{"code":"project_exists","message":"这个文件夹已经添加过了。"}})";

TEST_F(ProjectsPage, ALoadSharesTheListWithoutRaisingTheRevision) {
  serve(numbered(3));
  open();
  EXPECT_EQ(shown_names(), (std::vector<std::string>{"app-0", "app-1", "app-2"}));
  EXPECT_EQ(label("proj-count"), "共 3 个项目");
  ASSERT_TRUE(store().state().projects);
  EXPECT_EQ(*store().state().projects, numbered(3));
  // The page puts its own load into the Store without counting it as a change; the revision rises
  // when the Store reads a list itself.
  EXPECT_EQ(store().state().projects_revision, 0u);
  EXPECT_FALSE(page_->search_input()->isVisibleTo(page_));
  EXPECT_FALSE(find("proj-pager")->isVisibleTo(page_));
}

TEST_F(ProjectsPage, PillsTellJobsThenTheState) {
  // One project per case: jobs running, disabled, offline, nothing to tell, and last a project
  // that is disabled and offline with one job.
  serve({project("a", "a", "/a", true, true, 2), project("b", "b", "/b", false, true, 0),
         project("c", "c", "/c", true, false, 0), project("d", "d", "/d", true, true, 0),
         project("e", "e", "/e", false, false, 1)});
  open();
  const auto pills = [&](int n) {
    QStringList out;
    for (auto* l : row(n)->findChildren<QLabel*>()) {
      if (l->text().startsWith("运行中") || l->text() == "已停用" || l->text() == "离线") {
        out << l->text();
      }
    }
    return out;
  };
  EXPECT_EQ(pills(0), QStringList{"运行中 2"});
  EXPECT_EQ(pills(1), QStringList{"已停用"});
  EXPECT_EQ(pills(2), QStringList{"离线"});
  EXPECT_EQ(pills(3), QStringList{});
  // The job pill comes first, and being disabled hides being offline: this project is both, yet 离线
  // is not shown.
  EXPECT_EQ(pills(4), (QStringList{"运行中 1", "已停用"}));
}

TEST_F(ProjectsPage, SearchBoxFromElevenProjects) {
  serve(numbered(10));
  open();
  EXPECT_EQ(label("proj-count"), "共 10 个项目");
  EXPECT_FALSE(page_->search_input()->isVisibleTo(page_));
  // Ten rows fill a page, so the eleventh project brings both the search box and the pager.
  serve(numbered(11));
  click("proj-refresh");
  settle();
  EXPECT_EQ(label("proj-count"), "共 11 个项目");
  EXPECT_TRUE(page_->search_input()->isVisibleTo(page_));
  EXPECT_TRUE(find("proj-pager")->isVisibleTo(page_));

  // The box goes with the eleventh project, and its text still filters.
  type("proj-search", "app-3");
  serve(numbered(10));
  click("proj-refresh");
  settle();
  EXPECT_FALSE(page_->search_input()->isVisibleTo(page_));
  EXPECT_EQ(shown_names(), std::vector<std::string>{"app-3"});
}

TEST_F(ProjectsPage, ThePageIsClampedForShowingAndKeptForLater) {
  // 21 matches of "app" among 25 projects.
  std::vector<api::Project> list = numbered(21);
  for (const auto& other : numbered(4, "web")) list.push_back(other);
  serve(list);
  open();
  // Upper case on purpose: the search ignores case. The web projects have no "app" in their name
  // or path, so 21 rows at ten a page make three pages.
  type("proj-search", "APP");
  auto* pager = find<widgets::Pager>("proj-pager");
  EXPECT_EQ(pager->findChild<QLabel*>()->text(), "共 21 个");
  EXPECT_EQ(pager->page_text(), "1 / 3");
  click("proj-pager-next");
  click("proj-pager-next");
  settle();
  // page() counts from zero while the pager's text counts from one, so 2 here is "3 / 3".
  EXPECT_EQ(page_->page(), 2u);
  EXPECT_EQ(pager->page_text(), "3 / 3");
  EXPECT_EQ(shown_names(), std::vector<std::string>{"app-20"});

  // Drops app-15 to app-20. The 15 matches left fill two pages, so the stored index 2 is past the
  // last index 1, and the page shown starts at the eleventh match, app-10.
  list.erase(list.begin() + 15, list.begin() + 21);
  serve(list);
  click("proj-refresh");
  settle();
  EXPECT_EQ(pager->page_text(), "2 / 2") << "15 matches: the last page shows";
  EXPECT_EQ(page_->page(), 2u) << "the stored page is not clamped";
  EXPECT_EQ(shown_names().front(), "app-10");

  serve(numbered(21));
  click("proj-refresh");
  settle();
  EXPECT_EQ(pager->page_text(), "3 / 3") << "the third page shows again";

  // A blank query has no terms and so matches all 21 projects, which again make three pages.
  type("proj-search", " ");
  EXPECT_EQ(page_->page(), 0u) << "typing returns to the first page";
  EXPECT_EQ(pager->page_text(), "1 / 3");
}

TEST(ProjectSearch, EveryTermInTheNameOrThePathNeverAcrossThem) {
  using halvane::ui::pages::projects::project_matches_terms;
  struct Case {
    const char* name;
    const char* path;
    const char* query;
    bool matches;
  };
  // Each term must be found whole in the name or in the path, in any order and case. No terms
  // match everything. "web halv" passes with one term in each field, while "bc" fails for "ab" and
  // "cd", since it would appear only if the two were joined.
  const Case cases[] = {
      {"app", "/a", "   ", true},
      {"Halvane", "/Users/me/web", "WEB   halv", true},
      {"web-halvane", "/x", "halvane web", true},
      {"halvane", "/x", "halvane web", false},
      {"ab", "cd", "bc", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(project_matches_terms(project("p", c.name, c.path), text::search_terms(c.query)),
              c.matches)
        << c.name << " / " << c.path << " / " << c.query;
  }
}

TEST_F(ProjectsPage, NothingMatching) {
  serve(numbered(12));
  open();
  // "app-1" alone would match app-1, app-10 and app-11; "zzz" matches none, and all terms are
  // required.
  type("proj-search", "app-1 zzz");
  bool hero = false;
  for (auto* l : page_->findChildren<QLabel*>()) hero |= l->text() == "没有匹配的项目";
  EXPECT_TRUE(hero);
  // The rows are removed, not merely hidden.
  EXPECT_EQ(row(0), nullptr);
  EXPECT_FALSE(find("proj-pager")->isVisibleTo(page_));
}

TEST_F(ProjectsPage, AFailedFirstLoadShowsTheEmptyListUnderTheCallout) {
  core_.on("GET /v1/projects", {test_support::not_running()});
  open();
  ASSERT_NE(find("proj-error"), nullptr);
  bool hero = false;
  for (auto* l : page_->findChildren<QLabel*>()) {
    // Labels of every kind are walked, so the loading text must be gone from the whole page, not
    // just replaced in one place.
    hero |= l->text() == "还没有项目";
    EXPECT_NE(l->text(), "加载中…");
  }
  EXPECT_TRUE(hero);
  EXPECT_FALSE(find("proj-card")->findChild<QWidget*>("proj-count")->isVisibleTo(page_))
      << "no header without projects";

  serve(numbered(1));
  click("proj-refresh");
  settle();
  // A load that succeeds takes the callout away as well as filling the list.
  EXPECT_EQ(find("proj-error"), nullptr);
  EXPECT_EQ(shown_names(), std::vector<std::string>{"app-0"});
}

TEST_F(ProjectsPage, AFailedReloadKeepsTheRows) {
  serve(numbered(2));
  open();
  // Only the reload fails here, so the callout must appear beside the two rows already loaded.
  core_.on("GET /v1/projects", {test_support::not_running()});
  click("proj-refresh");
  settle();
  EXPECT_NE(find("proj-error"), nullptr);
  EXPECT_EQ(shown_names().size(), 2u);
}

TEST_F(ProjectsPage, TwoQuickRefreshesBothLoadAndTheLastAnswerWins) {
  serve(numbered(1));
  open();
  // Replies are handed out in the order requests reach the core, not the order of the clicks: job
  // 1 runs first and gets the two projects, job 0 gets the three.
  core_.on("GET /v1/projects", {test_support::ok_reply(list_json(numbered(2))),
                                test_support::ok_reply(list_json(numbered(3)))});
  click("proj-refresh");
  click("proj-refresh");
  ASSERT_EQ(rt_.executor().pending(), 2u);
  // The second click's request answers first; the first one's answer comes last and stays.
  rt_.executor().run_job(1);
  rt_.executor().run_job(0);
  settle();
  // The load on opening and one for each click.
  EXPECT_EQ(core_.sent_to("GET /v1/projects").size(), 3u);
  EXPECT_EQ(shown_names().size(), 3u);
}

TEST_F(ProjectsPage, AReplyAfterThePageClosedDoesNothing) {
  serve(numbered(1));
  open();
  serve(numbered(4));
  // The request stays queued until settle(), so the page can be deleted between the click and the
  // answer.
  click("proj-refresh");
  delete page_.data();
  settle();
  // The queued request is still sent after the page has gone; it is the answer that is dropped,
  // and the Store keeps the single project of the first load.
  EXPECT_EQ(core_.sent_to("GET /v1/projects").size(), 2u);
  EXPECT_EQ(store().state().projects->size(), 1u) << "the dropped answer reached no one";
}

TEST_F(ProjectsPage, AddingAPickedFolder) {
  serve({});
  open();
  core_.ok("POST /v1/projects", R"({"id":"p1","name":"app","path":"/w/app"})");
  click("proj-add");
  ASSERT_EQ(picker_.open(), 1u);
  EXPECT_TRUE(picker_.next().directories);
  picker_.cancel_next();
  settle();
  EXPECT_FALSE(page_->busy()) << "a cancelled chooser changes nothing";
  EXPECT_TRUE(core_.sent_to("POST /v1/projects").empty());

  click("proj-add");
  // The byte 0xFF cannot occur in UTF-8, and JSON text must be valid UTF-8, so it has to become
  // U+FFFD before the path is sent.
  picker_.answer_next({"/w/app\xff"});
  // Delivers the picked folder but leaves the request queued, which keeps the page busy long
  // enough to look at it.
  test_support::process_ui_events();
  EXPECT_TRUE(page_->busy());
  EXPECT_FALSE(live(find<widgets::Button>("proj-add")));
  EXPECT_FALSE(live(find<widgets::Button>("proj-refresh")));
  // Scripted before settle(), because the page reads the list again once the add succeeds.
  serve(numbered(1));
  settle();
  EXPECT_EQ(bodies("POST /v1/projects"), std::vector<std::string>{"{\"path\":\"/w/app\uFFFD\"}"})
      << "invalid bytes of the path are replaced";
  EXPECT_EQ(toasts().back(), (ShownToast{"已添加项目", ToastKind::Success}));
  EXPECT_TRUE(live(find<widgets::Button>("proj-add")));
  EXPECT_EQ(shown_names(), std::vector<std::string>{"app-0"});

  core_.on("POST /v1/projects", {api::RawResponse{409, kExists}});
  click("proj-add");
  picker_.answer_next({"/w/app"});
  settle();
  EXPECT_NE(find("proj-error"), nullptr);
  EXPECT_EQ(page_->error(), "这个文件夹已经添加过了。");
  EXPECT_TRUE(live(find<widgets::Button>("proj-add")));
  // The two reads are the one on opening and the one after the successful add.
  EXPECT_EQ(core_.sent_to("GET /v1/projects").size(), 2u) << "a failed add reloads nothing";
}

TEST_F(ProjectsPage, WhileBusyOnlyThePromptAndPanelsWork) {
  serve({project("a", "a", "/a", true, true, 0), project("b", "b", "/b", false, true, 0)});
  open();
  core_.ok("POST /v1/projects/enabled", R"({"ok":true})");
  // Project b is disabled, so this click switches it on and the request is queued without a
  // prompt. It stays queued until settle() near the end, and everything between runs with the page
  // busy.
  click(in_row(1, "proj-en"));
  ASSERT_TRUE(page_->busy()) << "switching on asks nothing";
  EXPECT_FALSE(store().state().confirm);
  test_support::process_ui_events();

  // Project a is enabled, so its switch would turn it off; neither that nor deleting may raise a
  // prompt now.
  for (const char* id : {"proj-en", "proj-del"}) {
    click(in_row(0, id));
    EXPECT_FALSE(store().state().confirm) << id << " is inert";
  }
  click(in_row(0, "rn"));
  EXPECT_FALSE(page_->renaming()) << "the editor does not open";
  EXPECT_FALSE(live(find<widgets::Button>("proj-refresh")));
  EXPECT_FALSE(live(find<widgets::Button>("proj-add")));
  click("proj-add");
  EXPECT_EQ(picker_.open(), 0u);
  // Enter on the inert switch does nothing either.
  auto* toggle = in_row<widgets::Switch>(0, "proj-en");
  toggle->setFocus();
  // Keys are tried as well as clicks, since an inert control could still react to the keyboard
  // through its focus.
  QTest::keyClick(toggle, Qt::Key_Space);
  QTest::keyClick(toggle, Qt::Key_Return);
  EXPECT_FALSE(store().state().confirm);

  // Opening a panel does not wait for the busy flag, unlike the controls above.
  click(in_row(0, "proj-mem"));
  ASSERT_TRUE(page_->open_panel());
  EXPECT_EQ(page_->open_panel()->project_id, "a");
  click(in_row(0, "proj-prompt"));
  settle();
  // Just the request for b: none of the inert clicks and keys queued another.
  EXPECT_EQ(core_.sent_to("POST /v1/projects/enabled").size(), 1u);
  EXPECT_EQ(core_.sent_to("GET /v1/device").size(), 1u) << "the prompt was built";
  EXPECT_FALSE(page_->busy());
}

}  // namespace
