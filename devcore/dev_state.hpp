#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

namespace devcore {

using Json = nlohmann::ordered_json;

// Everything the development core knows, as one JSON document with one top-level section per
// domain ("status", "account", "projects", ...), kept in `devcore-state.json` in the data home
// so that a restart loses nothing. All access goes through the lock: `read` for a look,
// `update` for a change, which is saved at once and wakes every waiter.
class DevState {
 public:
  // Loads the file; a missing one starts empty, a damaged one is kept aside as ".bad".
  explicit DevState(std::filesystem::path file);

  template <class F>
  auto read(F&& f) const {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)(std::as_const(document_));
  }

  template <class F>
  auto update(F&& f) {
    std::unique_lock lock(mutex_);
    struct SaveAndWake {
      DevState& state;
      ~SaveAndWake() {
        state.save_locked();
        state.changed_.notify_all();
      }
    } after{*this};
    return std::forward<F>(f)(document_);
  }

  // Blocks until `ready(document)` holds or the deadline passes; tells which. For long polls.
  // A closed state ends every wait at once, so the core can stop without holding them out.
  template <class P>
  bool wait_until(P&& ready, std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, deadline, [&] { return closed_ || ready(std::as_const(document_)); });
    return ready(std::as_const(document_));
  }

  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    changed_.notify_all();
  }

  // The section of one domain, created empty when missing.
  static Json& section(Json& document, std::string_view name);
  static const Json& section(const Json& document, std::string_view name);

 private:
  void save_locked() const;

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Json document_ = Json::object();
  bool closed_ = false;
};

}  // namespace devcore
