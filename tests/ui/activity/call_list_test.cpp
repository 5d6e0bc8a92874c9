// The activity list's rules over plain records: chips and search, counts, the copy that pausing
// and paging keep, and the page model with its pager and time groups.
#include "ui/pages/activity/call_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/activity.hpp"
#include "text/search_terms.hpp"
#include "ui/pages/activity/activity_model.hpp"
#include "ui/parts/visible_calls.hpp"

namespace {

using namespace halvane::ui::pages::activity;
using halvane::ui::state::StoreState;

// A fixed time in milliseconds, used for the calls' times and as the store's now_ms, so the ages
// seen by the page model don't depend on the real clock.
constexpr std::int64_t kNow = 1'700'000'000'000;

// `rev` follows `id`, so a higher id also means a later revision. All calls made here share one
// time, a second before kNow; a test that needs distinct ages sets ts_ms itself.
api::CallEvent call(std::uint64_t id, std::string kind, std::string state, std::string summary = "",
                    std::string tool = "run_shell") {
  api::CallEvent c;
  c.id = id;
  c.rev = id;
  c.ts_ms = kNow - 1000;
  c.kind = std::move(kind);
  c.state = std::move(state);
  c.summary = std::move(summary);
  c.tool = std::move(tool);
  return c;
}

// The result points into `calls`, so that vector must outlive it and must not grow in between. The
// tests call this again after each insert instead of keeping an old result.
std::vector<const api::CallEvent*> pointers(const std::vector<api::CallEvent>& calls) {
  return halvane::ui::parts::visible_calls(calls);
}

// A call must pass both the chip and the search. Calls 1 and 2 both match "git status", but under
// the Commands chip only call 1 is left, because call 2 is a read.
TEST(CallList, ChipsAndSearchDecideTogether) {
  api::CallEvent git = call(1, "git", "ok", "git STATUS --short");
  api::CallEvent split = call(2, "read", "ok", "", "status_reader");
  split.message = "nothing about git here";
  api::CallEvent aborted = call(3, "shell", "aborted", "make");
  api::CallEvent partial = call(4, "search", "partial", "rg TODO");
  api::CallEvent in_project = call(5, "edit", "error", "edit main.rs");
  // The call carries only the project's id. The label "halvane-app" can be found only by looking
  // the id up in `projects`.
  in_project.project = "p-7";
  api::CallEvent background = call(6, "shell", "background", "cargo build");
  const std::optional<std::vector<api::Project>> projects = std::vector<api::Project>{
      api::Project{"p-7", "halvane-app", "/srv/halvane-app", true, true, 0}};

  struct Case {
    CallFilter filter;
    std::string query;
    std::vector<std::uint64_t> passing;
  };
  // Failed takes error, aborted and partial (3, 4, 5) but not the background call 6. Files takes
  // both read and edit (2, 5). None of the six kinds belongs to Other, so that chip gives an empty
  // list.
  const std::vector<Case> cases{
      {CallFilter::All, "", {1, 2, 3, 4, 5, 6}},
      {CallFilter::All, "   \t ", {1, 2, 3, 4, 5, 6}},
      // Two words in any case and spacing: one in the summary, or one in the tool and the other
      // in the message.
      {CallFilter::All, "  Git    status ", {1, 2}},
      {CallFilter::Commands, "git status", {1}},
      {CallFilter::Failed, "", {3, 4, 5}},
      {CallFilter::Files, "", {2, 5}},
      {CallFilter::Search, "", {4}},
      // The project's label is searched as well as its id.
      {CallFilter::All, "HALVANE-app", {5}},
      {CallFilter::All, "p-7", {5}},
      {CallFilter::Other, "", {}},
  };
  const std::vector<api::CallEvent> calls{git, split, aborted, partial, in_project, background};
  for (const Case& c : cases) {
    std::vector<std::uint64_t> passing;
    for (const api::CallEvent* m :
         collect_matching_calls(pointers(calls), c.filter, text::search_terms(c.query), projects)) {
      passing.push_back(m->id);
    }
    // The vectors are compared in order, so filtering must also keep the calls in the order they
    // came in. The cases have no names, so a failure prints the chip's number and the query.
    EXPECT_EQ(passing, c.passing) << int(c.filter) << " '" << c.query << "'";
  }
}

TEST(CallList, CountsCoverEveryShownCallWhateverTheSearch) {
  const std::vector<api::CallEvent> calls{
      call(1, "shell", "ok"),    call(2, "read", "error"),  call(3, "search", "partial"),
      call(4, "mcp", "aborted"), call(5, "git", "running"), call(6, "edit", "background")};
  const CallCounts counts = count_calls(pointers(calls));
  EXPECT_EQ(counts.total, 6u);
  // Shell and git make 2 commands, read and edit make 2 file calls, search makes 1, and mcp falls
  // to the last category.
  EXPECT_EQ(counts.categories, (std::array<std::size_t, 4>{2, 2, 1, 1}));
  // Error, partial and aborted make 3. With one running and one ok that is 5 of the 6 calls: the
  // background one is in the total and its category but in none of these three counts.
  EXPECT_EQ(counts.failed, 3u);
  EXPECT_EQ(counts.running, 1u);
  EXPECT_EQ(counts.ok, 1u);
}

TEST(CallList, PausingAndPagingKeepTheListStillUntilTheirOwnWayBack) {
  std::vector<api::CallEvent> calls{call(3, "shell", "ok"), call(2, "shell", "ok")};
  ListFreeze f;

  // Paging while live pauses; the first page resumes.
  set_page(f, 1, 3, calls);
  ASSERT_TRUE(f.frozen);
  EXPECT_TRUE(f.paged);
  EXPECT_EQ(f.page, 1u);
  // The list is newest first, so a new call goes in at the front. The copy taken by the first page
  // turn must not see it.
  calls.insert(calls.begin(), call(4, "shell", "ok"));
  set_page(f, 2, 3, calls);
  EXPECT_EQ(f.frozen->size(), 2u) << "a second page turn keeps the first copy";
  set_page(f, 0, 3, calls);
  EXPECT_FALSE(f.frozen);
  EXPECT_FALSE(f.paged);

  // Paused by the button, paging away and back stays paused.
  toggle_pause(f, calls);
  // `paged` records who paused: it is set when paging took the copy and stays false when the
  // button did. Returning to page 0 drops the copy only in the first case.
  set_page(f, 2, 3, calls);
  set_page(f, 0, 3, calls);
  ASSERT_TRUE(f.frozen);
  EXPECT_FALSE(f.paged);
  toggle_pause(f, calls);
  EXPECT_FALSE(f.frozen);

  // A request past the last page goes to the last; none for an empty list.
  set_page(f, 9, 3, calls);
  // Pages count from 0, so 9 of 3 pages becomes 2. This request also froze the list again, which
  // is why the next toggle_pause resumes instead of pausing.
  EXPECT_EQ(f.page, 2u);
  toggle_pause(f, calls);
  EXPECT_EQ(f.page, 0u) << "resuming goes back to the first page";
  // With a page count of 0 there is no last page to go to, so the request ends on page 0 and takes
  // no copy.
  set_page(f, 4, 0, calls);
  EXPECT_EQ(f.page, 0u);
  EXPECT_FALSE(f.frozen);
}

TEST(CallList, NewCallsSincePauseCountOnlyVisibleNewerCalls) {
  std::vector<api::CallEvent> calls{call(5, "shell", "ok"), call(4, "shell", "ok")};
  ListFreeze f;
  EXPECT_EQ(new_calls_since_pause(f, pointers(calls)), 0u);
  toggle_pause(f, calls);
  api::CallEvent automatic = call(7, "session", "ok", "", "goal_plan_sync");
  automatic.args = R"({"automatic":true})";
  calls.insert(calls.begin(), {automatic, call(6, "shell", "running")});
  // The newest call in the copy is 5. Calls 7 and 6 are both newer, but 7 is automatic and so
  // isn't counted.
  EXPECT_EQ(new_calls_since_pause(f, pointers(calls)), 1u);
  ListFreeze empty;
  // Pausing an empty list gives a copy without a newest call to compare with, and the count stays
  // 0 although visible calls exist by now.
  toggle_pause(empty, {});
  EXPECT_EQ(new_calls_since_pause(empty, pointers(calls)), 0u);
}

// The members are the inputs of the page model. model() builds a new one from their present
// values, so a test changes a member and calls it again; a model taken earlier doesn't follow.
class CallsModelTest : public ::testing::Test {
 protected:
  CallsModelTest() {
    s.activity_loaded = true;
    s.now_ms = kNow;
  }
  // Calls `count` down to 1, newest first; each a minute older than the one before.
  void fill(std::uint64_t count) {
    s.events.clear();
    for (std::uint64_t id = count; id >= 1; --id) {
      api::CallEvent c = call(id, id % 2 ? "shell" : "read", id % 10 == 0 ? "error" : "ok",
                              "step " + std::to_string(id));
      c.ts_ms = kNow - std::int64_t(count - id) * 60'000;
      s.events.push_back(c);
    }
  }
  CallsModel model() {
    return calls_model(s, ListView{freeze, filter, search, std::nullopt, std::nullopt, raw_open});
  }
  // The rows mix group headers with calls, so rows.size() would count too many.
  std::size_t call_rows(const CallsModel& m) const {
    return std::size_t(std::count_if(m.rows.begin(), m.rows.end(), [](const ListRow& r) {
      return std::holds_alternative<halvane::ui::parts::CallRowModel>(r.entry);
    }));
  }

  StoreState s;
  ListFreeze freeze;
  CallFilter filter = CallFilter::All;
  std::string search;
  std::set<std::uint64_t> raw_open;
};

TEST_F(CallsModelTest, FiftyCallsMakeOnePageAndFiftyOneMakeTwo) {
  fill(50);
  EXPECT_FALSE(model().pager.shown);
  fill(51);
  CallsModel m = model();
  EXPECT_TRUE(m.pager.shown);
  EXPECT_EQ(m.pager.summary, "第 1–50 条，共 51 条");
  EXPECT_EQ(call_rows(m), 50u);
  // Index 1 is the second page. Turning to it takes a copy of the events, which is why the model
  // below says it is paused.
  set_page(freeze, 1, m.page_count, s.events);
  m = model();
  EXPECT_EQ(m.pager.summary, "第 51–51 条，共 51 条");
  EXPECT_EQ(m.pager.note, " · 翻页时已暂停刷新，回到第 1 页自动继续");
  EXPECT_EQ(call_rows(m), 1u);
  EXPECT_TRUE(m.paused);
}

TEST_F(CallsModelTest, AStoredPagePastTheLastShowsTheLastAndStaysStored) {
  fill(120);
  // Set directly, past set_page and its limit. 120 calls at 50 a page make pages 0 to 2, so the
  // model falls back to 2 for display and leaves the stored 7 alone.
  freeze.page = 7;
  const CallsModel m = model();
  EXPECT_EQ(m.pager.page, 2u);
  EXPECT_EQ(m.pager.summary, "第 101–120 条，共 120 条");
  EXPECT_EQ(freeze.page, 7u);
}

TEST_F(CallsModelTest, TimeGroupsCountTheirCallsOnThisPage) {
  fill(3);
  s.events[0].ts_ms = s.events[1].ts_ms = kNow - 1000;
  s.events[2].ts_ms = kNow - 2 * 3'600'000;  // not within the hour
  const CallsModel m = model();
  // A header, its two calls, a second header and its one call: five rows, with the second header
  // at index 3.
  ASSERT_EQ(m.rows.size(), 5u);
  const auto& first = std::get<GroupHeader>(m.rows[0].entry);
  const auto& second = std::get<GroupHeader>(m.rows[3].entry);
  EXPECT_EQ(first.count, 2u);
  EXPECT_TRUE(first.first);
  EXPECT_EQ(second.count, 1u);
  EXPECT_FALSE(second.first);
  // Both headers are in one list, so their ids have to tell them apart.
  EXPECT_NE(m.rows[0].id, m.rows[3].id);
}

TEST_F(CallsModelTest, BodyAndClearFollowTheVisibleCalls) {
  // There are no events yet either, so this also shows that Loading goes before Empty.
  s.activity_loaded = false;
  EXPECT_EQ(model().body, ListBody::Loading);
  s.activity_loaded = true;
  EXPECT_EQ(model().body, ListBody::Empty);
  EXPECT_FALSE(model().clear_enabled);
  fill(2);
  search = "nothing like it";
  EXPECT_EQ(model().body, ListBody::NoMatch);
  // Clearing depends on the visible calls, not on the matches: a search that hides them all leaves
  // it enabled.
  EXPECT_TRUE(model().clear_enabled);
  // Paused with a copy of calls that have since been cleared: nothing to clear.
  toggle_pause(freeze, s.events);
  s.events.clear();
  EXPECT_FALSE(model().clear_enabled);
}

}  // namespace
