#pragma once

#include <chrono>
#include <stop_token>
#include <thread>

#include "macos/host/core_control.hpp"

// Watches the core and restarts it with back-off when it ends, until the core reports that the
// data location is not ready or cannot be launched at all.
namespace halvane::host {

inline constexpr std::chrono::seconds kCoreCheckInterval{3};
// A core that has run this long since its launch counts as healthy: its next end restarts the
// back-off from the start.
inline constexpr std::chrono::seconds kCoreHealthyRun{120};

// The delay before a restart, by the number of restarts in a row so far: 1, 2, 5, 15, then 60 s.
std::chrono::seconds restart_delay(int restarts_in_a_row);

// The supervisor loop. It pauses while `shutting_down` is set and returns only once `stop` is
// requested (which the host never does).
void supervise_core(CoreControl& core, std::stop_token stop);

// Runs supervise_core on a thread of its own; dropping the thread stops and joins it.
std::jthread start_core_supervisor(CoreControl& core);

}  // namespace halvane::host
