#include "ui/state/activity_feed.hpp"

#include <algorithm>
#include <iterator>

#include "text/labels.hpp"
#include "ui/state/store.hpp"

namespace halvane::ui::state {
namespace {

void merge_events(std::vector<api::CallEvent>& held, std::vector<api::CallEvent>&& page) {
  for (auto& event : page) {
    auto same = std::ranges::find(held, event.id, &api::CallEvent::id);
    if (same != held.end()) {
      *same = std::move(event);
    } else {
      held.push_back(std::move(event));
    }
  }
}

std::uint64_t count_running(const std::vector<api::CallEvent>& events) {
  return static_cast<std::uint64_t>(std::ranges::count_if(events, [](const api::CallEvent& e) {
    return e.state == "running" && !text::is_automatic_call(e);
  }));
}

bool apply_page(StoreState& state, api::CallPage&& page) {
  const auto previous_epoch = std::exchange(state.activity_epoch, page.epoch);
  const bool replace = page.reset || previous_epoch != page.epoch;
  bool notify = true;
  if (replace) {
    state.events = std::move(page.events);
  } else {
    notify = !state.activity_loaded || !page.events.empty();
    merge_events(state.events, std::move(page.events));
  }
  std::ranges::stable_sort(state.events, std::ranges::greater{}, &api::CallEvent::id);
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
    return !std::exchange(state.activity_error, true);
  }
  return apply_page(state, std::get<api::CallPage>(std::move(message)));
}

}  // namespace halvane::ui::state
