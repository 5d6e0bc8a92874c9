#pragma once

#include <condition_variable>
#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "api/error.hpp"
#include "api/reply.hpp"
#include "api/transport.hpp"

namespace test_support {

using CoreReply = std::expected<api::RawResponse, api::ApiError>;

// A 200 reply with this body.
CoreReply ok_reply(std::string body);
// What the client reports when nothing listens on the core's port.
CoreReply not_running();

// One call as it reached the transport.
struct SentCall {
  std::string method;
  std::string path;                 // as sent, query included
  std::optional<std::string> body;  // compact JSON; none for a call without a body
  std::uint64_t timeout = 0;

  // "METHOD /path", the query left off.
  std::string route() const;
  bool operator==(const SentCall&) const = default;
};
void PrintTo(const SentCall& call, std::ostream* os);

// Stands under the local-API client for its lifetime and answers by route, "METHOD /path" with
// the query left off: each call takes the route's next scripted reply, the last one repeats, and
// a route without a script answers as a core that is not running. Every call is recorded before
// it is answered. Safe to call from any thread; it must outlive the threads that call it.
class ScriptedCore {
 public:
  ScriptedCore();
  ScriptedCore(const ScriptedCore&) = delete;
  ScriptedCore& operator=(const ScriptedCore&) = delete;

  // Replaces the route's script.
  void on(const std::string& route, std::vector<CoreReply> replies);
  void ok(const std::string& route, std::string body) { on(route, {ok_reply(std::move(body))}); }
  // The script of every route that has none of its own.
  void on_any(std::vector<CoreReply> replies);

  // A call to a held route is recorded, then blocks its caller until the route is released:
  // the test sees the state while the call is in flight.
  void hold(const std::string& route);
  void release(const std::string& route);

  // Waits until `count` calls to the route have arrived (held ones included); false when they
  // have not after 30 s.
  bool wait_for_calls(const std::string& route, std::size_t count) const;

  std::vector<SentCall> sent() const;
  std::vector<SentCall> sent_to(const std::string& route) const;
  // "METHOD /path?query" of every call, in order.
  std::vector<std::string> requests() const;

 private:
  CoreReply answer(SentCall call);
  CoreReply next_reply(const std::string& route);
  std::size_t count_locked(const std::string& route) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, std::vector<CoreReply>> scripts_;
  std::map<std::string, std::size_t> taken_;
  std::vector<CoreReply> any_script_;
  std::size_t any_taken_ = 0;
  std::set<std::string> held_;
  std::vector<SentCall> sent_;
  api::ScopedTransport scope_;
};

}  // namespace test_support
