// The projects page beside a live Store: a list the Store reads on its own reaches the page,
// except while the page is busy or a name is being edited.
#include "projects_fixture.hpp"
#include "support/live_store.hpp"

namespace {

using namespace projects_test;

class ProjectsStoreSync : public test_support::LiveStoreTest {
 protected:
  ~ProjectsStoreSync() override { delete page_.data(); }

  Projects* open() {
    page_ = new Projects(*store_);
    page_->resize(1000, 800);
    page_->show();
    settle();
    return page_;
  }
  // The Store's own read of the list answers with `n` projects.
  void store_reads(std::size_t n) {
    core_->set_projects(api::ProjectList{std::int64_t(n), numbered(n), false});
    store_->refresh_projects();
  }
  std::size_t shown() const { return page_->projects() ? page_->projects()->size() : 0; }

  test_support::ScriptedCore api_;
  test_support::PathAnswers picker_;
  QPointer<Projects> page_;
};

TEST_F(ProjectsStoreSync, TakenWhenIdleUnseenWhileEditingOrBusy) {
  api_.ok("GET /v1/projects", list_json(numbered(2)));
  start();
  open();
  ASSERT_EQ(shown(), 2u);
  const auto revision = state().projects_revision;

  store_reads(3);
  settle();
  EXPECT_EQ(state().projects_revision, revision + 1);
  EXPECT_EQ(shown(), 3u);

  page_->start_rename(page_->projects()->front());
  store_reads(4);
  settle();
  EXPECT_EQ(shown(), 3u) << "not while a name is edited";
  store_->count_escape();
  settle();
  EXPECT_FALSE(page_->renaming()) << "Escape closes the editor";
  EXPECT_EQ(shown(), 3u) << "a change seen while editing is not taken afterwards";

  store_reads(5);
  settle();
  EXPECT_EQ(shown(), 5u) << "the next change is";

  // Busy adding a folder: the Store's answer arrives first and is not taken.
  api_.ok("POST /v1/projects", R"({"id":"x"})");
  api_.ok("GET /v1/projects", list_json(numbered(7)));
  page_->add_picked_folder("/w/x");
  store_reads(6);
  rt_.executor().run_job(rt_.executor().pending() - 1);
  test_support::process_ui_events();
  EXPECT_EQ(shown(), 5u);
  settle();
  EXPECT_EQ(shown(), 7u) << "the page's own read after adding";
  EXPECT_EQ(state().projects->size(), 7u) << "and the Store shares it";
}

}  // namespace
