/*
 * Checks the core at a fixed interval and relaunches it after a growing delay when it has ended.
 * One thread runs the loop for as long as no stop is requested. Shutdown and giving up are flags
 * held by the CoreControl object, and the loop idles while either is set.
 */
#include "macos/host/core_supervisor.hpp"

#include <algorithm>
#include <array>

namespace halvane::host {

std::chrono::seconds restart_delay(int restarts_in_a_row) {
  constexpr std::array<std::chrono::seconds, 5> kBackOff{
      std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(5),
      std::chrono::seconds(15), std::chrono::seconds(60)};
  // Clamped, so a long run of restarts stays at the last entry: counts 0, 1, 2, 3, 4, 5 give 1, 2,
  // 5, 15, 60, 60 s.
  return kBackOff[static_cast<std::size_t>(std::clamp(restarts_in_a_row, 0, 4))];
}

void supervise_core(CoreControl& core, std::stop_token stop) {
  CoreClock& clock = core.clock();
  auto started = clock.now();
  int restarts = 0;
  for (;;) {
    clock.sleep_for(kCoreCheckInterval, stop);
    if (stop.stop_requested()) return;
    if (core.shutting_down) continue;
    if (core.check_core() == CoreCheck::running) {
      if (clock.now() - started > kCoreHealthyRun) restarts = 0;
      continue;
    }
    if (core.core_given_up) continue;
    if (core.last_exit_means_give_up()) {
      core.give_up();
      continue;
    }
    clock.sleep_for(restart_delay(restarts), stop);
    // Counted before the outcome is known, so a failed restart lengthens the next delay too.
    ++restarts;
    // Both flags may have changed during the delay, which can last a minute; without this second
    // look a core could be launched during the exit.
    if (stop.stop_requested()) return;
    if (core.shutting_down) continue;
    if (core.restart_core()) started = clock.now();
  }
}

std::jthread start_core_supervisor(CoreControl& core) {
  return std::jthread([&core](std::stop_token stop) { supervise_core(core, stop); });
}

}  // namespace halvane::host
