/*
 * Folds poll results into the Store's activity fields and tells the caller whether views must
 * render again. A page replaces the held events or is merged into them; the result is then sorted
 * and cut before the running calls are counted. A failed poll only raises the error flag.
 */
#include "ui/state/activity_feed.hpp"

#include <algorithm>
#include <unordered_map>

#include "text/labels.hpp"
#include "ui/state/store.hpp"

namespace halvane::ui::state {
namespace {

// Later events of the page overwrite earlier ones with the same id, held or from the page.
void merge_events(std::vector<api::CallEvent>& held, std::vector<api::CallEvent>&& page) {
  if (page.empty()) return;
  // Holds indices rather than pointers, since the second reserve may move the held events.
  std::unordered_map<std::uint64_t, std::size_t> position;
  position.reserve(held.size() + page.size());
  for (std::size_t i = 0; i < held.size(); ++i) position.try_emplace(held[i].id, i);
  held.reserve(held.size() + page.size());
  for (auto& event : page) {
    // held.size() is the index a new event gets from the push_back below, so map and vector stay
    // in step.
    const auto [at, added] = position.try_emplace(event.id, held.size());
    if (added) {
      held.push_back(std::move(event));
    } else {
      held[at->second] = std::move(event);
    }
  }
}

std::uint64_t count_running(const std::vector<api::CallEvent>& events) {
  return static_cast<std::uint64_t>(std::ranges::count_if(events, [](const api::CallEvent& e) {
    return api::call_running(e) && !text::is_automatic_call(e);
  }));
}

bool apply_page(StoreState& state, api::CallPage&& page) {
  const auto previous_epoch = std::exchange(state.activity_epoch, page.epoch);
  const bool replace = page.reset || previous_epoch != page.epoch;
  bool notify = true;
  if (replace) {
    state.events = std::move(page.events);
  } else {
    // The first page notifies even when empty, because activity_loaded turns true with it.
    notify = !state.activity_loaded || !page.events.empty();
    merge_events(state.events, std::move(page.events));
  }
  std::ranges::stable_sort(state.events, std::ranges::greater{}, &api::CallEvent::id);
  // The sort put the highest ids first, so the cut drops the lowest; the running count covers only
  // what stays.
  if (state.events.size() > kMaxEvents) state.events.resize(kMaxEvents);

  const std::uint64_t running = count_running(state.events);
  notify = notify || running != state.running_calls;
  state.running_calls = running;
  state.activity_loaded = true;
  state.activity_error = false;
  return notify;
}

}  // namespace

bool apply_activity_message(StoreState& state, ActivityMessage message) {
  if (std::holds_alternative<PollFailed>(message)) {
    // Of several failures in a row only the first returns true.
    return !std::exchange(state.activity_error, true);
  }
  return apply_page(state, std::get<api::CallPage>(std::move(message)));
}

}  // namespace halvane::ui::state
