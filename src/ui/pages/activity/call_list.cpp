/*
 * Decides which calls the list shows and when it stands still. Filtering goes call by call: the
 * chip first, then the search terms against one text made of the call's fields. Pausing and paging
 * share one ListFreeze, whose paged flag records which of the two took the copy and so whether a
 * return to the first page may drop it.
 */
#include "ui/pages/activity/call_list.hpp"

#include <algorithm>

#include "text/device_texts.hpp"
#include "text/labels.hpp"
#include "text/search_terms.hpp"

namespace halvane::ui::pages::activity {
namespace {

bool passes_chip(CallFilter filter, const api::CallEvent& call) {
  switch (filter) {
    case CallFilter::All:
      return true;
    case CallFilter::Failed:
      return api::call_failed(call);
    case CallFilter::Commands:
    case CallFilter::Files:
    case CallFilter::Search:
    case CallFilter::Other:
      break;
  }
  // The codes 0 to 3 of CallFilter are compared with the number of the label's category, so the
  // two enums must stay in step: Files is 1 and passes calls of category 1.
  return std::uint8_t(text::call_kind_label(call.kind).category) == std::uint8_t(filter);
}

// The newlines keep a term without one from matching across two fields: a summary ending in ab and
// a tool cd don't match abcd.
std::string search_text(const api::CallEvent& call,
                        const std::optional<std::vector<api::Project>>& projects) {
  const std::string project = call.project.value_or("");
  std::string text = call.summary;
  text += '\n';
  text += call.tool;
  text += '\n';
  text += project;
  text += '\n';
  if (!project.empty()) text += text::project_label(projects, project);
  text += '\n';
  text += call.message.value_or("");
  return text;
}

}  // namespace

bool call_matches_filter(CallFilter filter, const std::vector<std::string>& terms,
                         const std::optional<std::vector<api::Project>>& projects,
                         const api::CallEvent& call) {
  if (!passes_chip(filter, call)) return false;
  return terms.empty() || text::matches_terms(terms, search_text(call, projects));
}

std::vector<const api::CallEvent*> collect_matching_calls(
    const std::vector<const api::CallEvent*>& calls, CallFilter filter,
    const std::vector<std::string>& terms,
    const std::optional<std::vector<api::Project>>& projects) {
  std::vector<const api::CallEvent*> out;
  for (const api::CallEvent* call : calls) {
    if (call_matches_filter(filter, terms, projects, *call)) out.push_back(call);
  }
  return out;
}

CallCounts count_calls(const std::vector<const api::CallEvent*>& calls) {
  CallCounts counts;
  counts.total = calls.size();
  for (const api::CallEvent* call : calls) {
    // The category is used as an index into four slots, so a fifth category needs a larger array.
    ++counts.categories[std::size_t(text::call_kind_label(call->kind).category)];
    const api::CallState state = api::call_state_of(*call);
    counts.failed += api::call_failed(*call);
    counts.running += state == api::CallState::Running;
    counts.ok += state == api::CallState::Ok;
  }
  return counts;
}

void toggle_pause(ListFreeze& freeze, const std::vector<api::CallEvent>& calls) {
  freeze.paged = false;
  if (freeze.frozen) {
    freeze.frozen.reset();
    freeze.page = 0;
  } else {
    freeze.frozen = calls;
  }
}

void set_page(ListFreeze& freeze, std::uint64_t requested, std::uint64_t page_count,
              const std::vector<api::CallEvent>& calls) {
  // Guards the subtraction at 0 pages, then clamps: a request for 7 with 3 pages becomes 2, as
  // pages count from 0.
  const std::uint64_t target = page_count == 0 ? 0 : std::min(requested, page_count - 1);
  // A copy taken by the button is kept and paged stays false, so going back to page 0 won't end
  // that pause.
  if (target > 0 && !freeze.frozen) {
    freeze.frozen = calls;
    freeze.paged = true;
  }
  if (target == 0 && freeze.paged) {
    freeze.frozen.reset();
    freeze.paged = false;
  }
  freeze.page = target;
}

std::size_t new_calls_since_pause(const ListFreeze& freeze,
                                  const std::vector<const api::CallEvent*>& live) {
  if (!freeze.frozen || freeze.frozen->empty()) return 0;
  // Relies on the newest call being first. With 120 at the front of the copy and 123, 122 and 120
  // live, the result is 2.
  const std::uint64_t newest = freeze.frozen->front().id;
  return std::size_t(std::count_if(live.begin(), live.end(),
                                   [newest](const api::CallEvent* c) { return c->id > newest; }));
}

}  // namespace halvane::ui::pages::activity
