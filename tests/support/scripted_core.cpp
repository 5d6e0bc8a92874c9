/*
 * Answers API calls from scripts kept per route and records them. The transport installed by the
 * constructor hands each call to answer(), which logs it, wakes waiting tests, sits out a hold on
 * the route and then takes the next reply. One mutex guards scripts, counters, holds and log, and
 * one condition variable signals both new calls and releases.
 */
#include "support/scripted_core.hpp"

#include <algorithm>
#include <chrono>

namespace test_support {

CoreReply ok_reply(std::string body) { return api::RawResponse{200, std::move(body)}; }

CoreReply not_running() {
  return std::unexpected(api::ApiError::make(api::kCodeCoreUnavailable, api::kMessageUnreachable));
}

std::string SentCall::route() const { return method + " " + path.substr(0, path.find('?')); }

void PrintTo(const SentCall& call, std::ostream* os) {
  *os << call.method << ' ' << call.path << ' ' << call.body.value_or("(no body)") << " ("
      << call.timeout << " s)";
}

ScriptedCore::ScriptedCore()
    : scope_([this](std::string_view method, std::string_view path,
                    const std::optional<api::Json>& body, std::uint64_t timeout) {
        std::optional<std::string> text;
        if (body) text = body->dump();
        return answer({std::string(method), std::string(path), std::move(text), timeout});
      }) {}

CoreReply ScriptedCore::answer(SentCall call) {
  std::unique_lock lock(mutex_);
  const std::string route = call.route();
  sent_.push_back(std::move(call));
  changed_.notify_all();
  // The wait gives up the mutex, so other calls and the release itself can go on meanwhile. The
  // reply is picked only afterwards, so a script replaced during the hold takes effect.
  changed_.wait(lock, [&] { return !held_.contains(route); });
  return next_reply(route);
}

CoreReply ScriptedCore::next_reply(const std::string& route) {
  const auto found = scripts_.find(route);
  const bool own = found != scripts_.end();
  const std::vector<CoreReply>& script = own ? found->second : any_script_;
  if (script.empty()) return not_running();
  std::size_t& taken = own ? taken_[route] : any_taken_;
  // With two scripted replies, the first three calls get index 0, 1 and 1.
  const std::size_t index = std::min(taken, script.size() - 1);
  ++taken;
  return script[index];
}

void ScriptedCore::on(const std::string& route, std::vector<CoreReply> replies) {
  std::lock_guard lock(mutex_);
  scripts_[route] = std::move(replies);
  // Counting starts over, so the next call gets the new script's first reply.
  taken_[route] = 0;
}

void ScriptedCore::on_any(std::vector<CoreReply> replies) {
  std::lock_guard lock(mutex_);
  any_script_ = std::move(replies);
  any_taken_ = 0;
}

void ScriptedCore::hold(const std::string& route) {
  std::lock_guard lock(mutex_);
  held_.insert(route);
}

void ScriptedCore::release(const std::string& route) {
  {
    std::lock_guard lock(mutex_);
    held_.erase(route);
  }
  // Callers held on different routes share this variable, so waking just one could miss the
  // released call.
  changed_.notify_all();
}

bool ScriptedCore::wait_for_calls(const std::string& route, std::size_t count) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(30),
                           [&] { return count_locked(route) >= count; });
}

// The caller must already hold mutex_, which cannot be locked twice by one thread.
std::size_t ScriptedCore::count_locked(const std::string& route) const {
  return static_cast<std::size_t>(
      std::ranges::count_if(sent_, [&](const SentCall& s) { return s.route() == route; }));
}

std::vector<SentCall> ScriptedCore::sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

std::vector<SentCall> ScriptedCore::sent_to(const std::string& route) const {
  std::vector<SentCall> out;
  // sent() returns a copy, so its entries can be moved out without touching the log.
  for (SentCall& s : sent()) {
    if (s.route() == route) out.push_back(std::move(s));
  }
  return out;
}

std::vector<std::string> ScriptedCore::requests() const {
  std::vector<std::string> out;
  for (const SentCall& s : sent()) out.push_back(s.method + " " + s.path);
  return out;
}

}  // namespace test_support
