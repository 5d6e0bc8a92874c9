#pragma once

#include <cstddef>
#include <variant>

#include "api/activity.hpp"

namespace halvane::ui::state {

struct StoreState;

// A poll of the activity feed failed; the poll thread keeps its cursor.
struct PollFailed {};

// What the poll thread hands to the UI thread, in order.
using ActivityMessage = std::variant<api::CallPage, PollFailed>;

inline constexpr std::size_t kMaxEvents = 300;

// Applies one message to the feed fields of `state`: a page of another epoch (or a reset)
// replaces the events, one of the same epoch updates events by id or adds them; the newest
// kMaxEvents stay, highest id first. True when views must render again.
bool apply_activity_message(StoreState& state, ActivityMessage message);

}  // namespace halvane::ui::state
