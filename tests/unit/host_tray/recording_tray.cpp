/*
 * Stands in for the menu-bar icon and the host's main thread, so that a test can read what the
 * icon shows and decide when posted work runs. The factory makes a new record for each icon and
 * shares it between the tray and the item, which keeps it readable after the icon is destroyed.
 * Choices go the other way, from the tray through the stored callback. Work posted from another
 * thread waits in the queue until drain runs it on the caller's thread.
 */
#include "recording_tray.hpp"

#include <chrono>
#include <mutex>
#include <thread>

namespace host_tray_test {
namespace {

using halvane::host::StatusItem;
using halvane::host::StatusItemSpec;
using halvane::host::TrayMenuEntry;

class RecordingItem final : public StatusItem {
 public:
  explicit RecordingItem(std::shared_ptr<TrayRecord> record) : record_(std::move(record)) {}
  ~RecordingItem() override { record_->removed = true; }

  void set_tooltip(const std::string& text) override { record_->tooltip = text; }
  void set_image(const sys::DecodedImage& image) override { record_->images.push_back(image); }
  void set_entry_text(std::string_view id, const std::string& text) override {
    if (auto* entry = find(id)) entry->text = text;
  }
  void set_entry_checked(std::string_view id, bool checked) override {
    if (auto* entry = find(id)) entry->checked = checked;
  }
  bool entry_checked(std::string_view id) const override {
    const auto* entry = record_->entry(id);
    return entry != nullptr && entry->checked;
  }

 private:
  TrayMenuEntry* find(std::string_view id) {
    // The cast only drops the const that entry() adds; the record itself is not const, so writing
    // to the entry is allowed.
    return const_cast<TrayMenuEntry*>(record_->entry(id));
  }
  std::shared_ptr<TrayRecord> record_;
};

}  // namespace

const TrayMenuEntry* TrayRecord::entry(std::string_view id) const {
  for (const auto& entry : menu) {
    // An empty id matches nothing, so looking up "" gives null and not the first entry without an
    // id.
    if (!entry.id.empty() && entry.id == id) return &entry;
  }
  return nullptr;
}

halvane::host::StatusItemFactory RecordingTray::factory() {
  // The lambda holds `this`, so the tray must outlive the factory. A failing call returns before
  // record_ is replaced.
  return [this](StatusItemSpec spec) -> std::expected<std::unique_ptr<StatusItem>, std::string> {
    if (failure) return std::unexpected(*failure);
    record_ = std::make_shared<TrayRecord>();
    record_->menu = std::move(spec.menu);
    record_->tooltip = std::move(spec.tooltip);
    record_->images.push_back(std::move(spec.image));
    record_->on_choice = std::move(spec.on_choice);
    return std::make_unique<RecordingItem>(record_);
  };
}

void RecordingTray::choose(std::string_view id) {
  for (auto& entry : record_->menu) {
    if (entry.id == id && entry.checkable) entry.checked = !entry.checked;
  }
  record_->on_choice(id);
}

struct MainQueue::Shared {
  std::mutex mutex;
  std::deque<std::function<void()>> work;
};

std::shared_ptr<MainQueue::Shared> MainQueue::make_shared() { return std::make_shared<Shared>(); }

std::function<void(std::function<void()>)> MainQueue::poster() {
  // Holds the shared state, not the queue object, so a poster stays usable after its MainQueue is
  // gone.
  return [shared = shared_](std::function<void()> work) {
    std::lock_guard lock(shared->mutex);
    shared->work.push_back(std::move(work));
  };
}

void MainQueue::drain() {
  for (;;) {
    std::function<void()> next;
    {
      std::lock_guard lock(shared_->mutex);
      if (shared_->work.empty()) return;
      next = std::move(shared_->work.front());
      shared_->work.pop_front();
    }
    // Runs outside the lock, because the work may post again and would deadlock on the mutex.
    next();
  }
}

bool MainQueue::drain_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    drain();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace host_tray_test
