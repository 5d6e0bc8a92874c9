#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "macos/host/tray_status_item.hpp"

namespace host_tray_test {

// What the recording icon shows now, and every image it was given.
struct TrayRecord {
  std::vector<halvane::host::TrayMenuEntry> menu;
  std::string tooltip;
  std::vector<sys::DecodedImage> images;
  std::function<void(std::string_view)> on_choice;
  bool removed = false;

  const halvane::host::TrayMenuEntry* entry(std::string_view id) const;
};

// A menu-bar icon that records instead of drawing. Its factory fails with `failure` when set.
class RecordingTray {
 public:
  halvane::host::StatusItemFactory factory();
  // The record of the last icon created; null before.
  const TrayRecord* record() const { return record_.get(); }
  // As the user choosing a menu entry: a check entry flips its mark first.
  void choose(std::string_view id);

  std::optional<std::string> failure;

 private:
  std::shared_ptr<TrayRecord> record_;
};

// The test thread playing the host's main thread: work posted to it runs when drained.
class MainQueue {
 public:
  std::function<void(std::function<void()>)> poster();
  // Runs what was posted, including what that posts, until the queue is empty.
  void drain();
  // Drains repeatedly until `done` holds or the timeout passes.
  bool drain_until(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(15));

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_ = make_shared();
  static std::shared_ptr<Shared> make_shared();
};

}  // namespace host_tray_test
