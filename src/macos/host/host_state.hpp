#pragma once

#include <atomic>
#include <utility>

#include "macos/host/core_control.hpp"
#include "macos/host/ui_process.hpp"

namespace halvane::host {

// What the host's parts share about the processes it runs and its own end. The menu-bar state
// and the poller's wake channel live with the menu.
struct HostState {
  explicit HostState(CoreSeams core_seams = {}, UiSeams ui_seams = {})
      : core(std::move(core_seams)), ui(std::move(ui_seams)) {}

  CoreControl core;
  UiProcess ui;
  // Taken by an atomic exchange by the exit path and by an update installation, so only one of
  // them proceeds; only a failed installation clears it again.
  std::atomic<bool> exit_started{false};
};

}  // namespace halvane::host
