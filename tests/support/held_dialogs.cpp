/*
 * Each dialog call blocks its own thread on one condition variable until the test thread grants it
 * a close. The counters under the mutex carry the whole exchange, so dialogs must be shown from a
 * thread other than the one closing them.
 */
#include "support/held_dialogs.hpp"

namespace test_support {

HeldDialogs::~HeldDialogs() {
  std::unique_lock lock(mutex_);
  closing_all_ = true;
  changed_.notify_all();
  // Blocked tools still use the mutex and counters, so the members must outlive them.
  changed_.wait(lock, [&] { return open_ == 0; });
}

std::function<void(std::string, std::string)> HeldDialogs::show() {
  return [this](std::string, std::string text) {
    std::unique_lock lock(mutex_);
    texts_.push_back(std::move(text));
    ++open_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return closing_ > 0 || closing_all_; });
    if (closing_ > 0) --closing_;
    --open_;
    changed_.notify_all();
  };
}

bool HeldDialogs::wait_shown(std::size_t count, std::chrono::seconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return texts_.size() >= count; });
}

void HeldDialogs::close_one() {
  std::unique_lock lock(mutex_);
  ++closing_;
  changed_.notify_all();
  // With no dialog open, this blocks until one is shown and takes the close.
  changed_.wait(lock, [&] { return closing_ == 0; });
}

std::vector<std::string> HeldDialogs::texts() {
  std::lock_guard lock(mutex_);
  return texts_;
}

int HeldDialogs::open() {
  std::lock_guard lock(mutex_);
  return open_;
}

}  // namespace test_support
