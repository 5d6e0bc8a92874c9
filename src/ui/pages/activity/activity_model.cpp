/*
 * Turns the Store's state and the page's own choices into plain values for the widgets to draw.
 * calls_model picks the live or the frozen list, narrows it by chip and search, cuts out one page
 * and hands that page to list_rows, which adds the group headers. tabs_model serves the tab strip
 * on its own. The state and the view are only read here.
 */
#include "ui/pages/activity/activity_model.hpp"

#include <algorithm>

#include "text/device_texts.hpp"
#include "text/search_terms.hpp"
#include "text/time_texts.hpp"
#include "ui/parts/visible_calls.hpp"
#include "ui/widgets/pager.hpp"

namespace halvane::ui::pages::activity {
namespace {

// A pause outranks a feed error, so a frozen list reads as paused even while the service can't be
// reached.
ListState list_state(const state::StoreState& s, const ListFreeze& freeze) {
  if (freeze.frozen) return ListState::Paused;
  return s.activity_error ? ListState::Waiting : ListState::Live;
}

// window.first counts from 0 and the text from 1. With 120 matches and 50 a page, the last page
// has first 100 and size 20 and reads 101–120 of 120.
std::string pager_summary(const widgets::PageWindow& window, std::size_t matching) {
  return "第 " + std::to_string(window.first + 1) + "–" +
         std::to_string(window.first + window.size) + " 条，共 " + std::to_string(matching) + " 条";
}

// The page's calls cut into time groups, each under its header.
std::vector<ListRow> list_rows(const state::StoreState& s, const ListView& view,
                               const std::vector<const api::CallEvent*>& page_calls, bool several) {
  const std::vector<api::ActivityJob>* jobs = s.jobs ? &*s.jobs : nullptr;
  std::vector<ListRow> rows;
  rows.reserve(page_calls.size() + 5);
  std::size_t header_at = 0;
  // Times out of order can bring a label back; each of its groups gets an id of its own.
  std::vector<std::string_view> labels;
  for (const api::CallEvent* call : page_calls) {
    const std::string_view label = text::time_group_label(call->ts_ms, s.now_ms);
    // The open header is found again by index because a push_back may move the rows; this pointer
    // is read only before the next one.
    auto* open = rows.empty() ? nullptr : std::get_if<GroupHeader>(&rows[header_at].entry);
    if (!open || open->label != label) {
      header_at = rows.size();
      // Counts the earlier groups with this label, so the first gets an id ending in -0 and a
      // second one -1.
      const auto again = std::count(labels.begin(), labels.end(), label);
      labels.push_back(label);
      rows.push_back({"group-" + std::string(label) + "-" + std::to_string(again),
                      GroupHeader{std::string(label), 0, rows.empty()}});
    }
    // A header starts at 0 and grows with each of its calls, so the count covers this page only,
    // not the whole group.
    ++std::get<GroupHeader>(rows[header_at].entry).count;
    std::optional<std::string> project;
    if (call->project && !call->project->empty()) {
      project = text::project_label(s.projects, *call->project);
    }
    const parts::CallRowFlags flags{view.expanded == call->id, view.raw_open.contains(call->id),
                                    view.baseline && call->id > *view.baseline};
    rows.push_back({std::to_string(call->id),
                    parts::call_row_model(*call, parts::call_chip(*call, several, s.projects),
                                          project, jobs, flags, s.now_ms)});
  }
  return rows;
}

}  // namespace

TabsModel tabs_model(const state::StoreState& s) {
  TabsModel m;
  m.tab = s.activity_tab;
  m.calls = parts::visible_calls(s.events).size();
  if (s.status && s.status->device_registered && s.jobs) {
    m.running_jobs =
        std::size_t(std::count_if(s.jobs->begin(), s.jobs->end(), [](const api::ActivityJob& job) {
          return api::job_is_live(job.status);
        }));
  }
  return m;
}

CallsModel calls_model(const state::StoreState& s, const ListView& view) {
  CallsModel m;
  const auto live = parts::visible_calls(s.events);
  const auto shown = view.freeze.frozen ? parts::visible_calls(*view.freeze.frozen) : live;
  m.feed_error = s.activity_error;
  m.paused = view.freeze.frozen.has_value();
  m.new_calls = new_calls_since_pause(view.freeze, live);
  m.clear_enabled = !live.empty();
  const bool several = parts::several_projects(live);
  const auto matching =
      collect_matching_calls(shown, view.filter, text::search_terms(view.search), s.projects);
  const widgets::PageWindow window =
      widgets::page_window(matching.size(), view.freeze.page, kPageSize);
  m.page_count = window.count;
  // Counted before chip and search, so the chips' figures stay put while the user narrows the
  // list.
  m.counts = count_calls(shown);
  m.strip = {list_state(s, view.freeze), m.counts};
  // Until the calls have loaded the body keeps its default, Loading; an empty list must not be
  // shown as Empty yet.
  if (!s.activity_loaded) return m;
  if (matching.empty()) {
    m.body = shown.empty() ? ListBody::Empty : ListBody::NoMatch;
    return m;
  }
  m.body = ListBody::Rows;
  const std::vector<const api::CallEvent*> page_calls(
      matching.begin() + std::ptrdiff_t(window.first),
      matching.begin() + std::ptrdiff_t(window.first + window.size));
  m.rows = list_rows(s, view, page_calls, several);
  if (window.count >= 2) {
    const bool note = window.shown != 0 && view.freeze.frozen && view.freeze.paged;
    m.pager = {true, pager_summary(window, matching.size()),
               note ? " · 翻页时已暂停刷新，回到第 1 页自动继续" : "", window.shown, window.count};
  }
  return m;
}

}  // namespace halvane::ui::pages::activity
