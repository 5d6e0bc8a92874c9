#pragma once

#include <deque>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "api/error.hpp"
#include "api/reply.hpp"
#include "api/transport.hpp"

namespace home_test {

struct Sent {
  std::string method;
  std::string path;
  std::optional<std::string> body;  // compact JSON
};

// Stands under the local-API client for its lifetime: answers "METHOD /path" with the next of its
// scripted replies (the last one repeats; an unscripted route is a core that is not running) and
// records every call.
class ScriptedCore {
 public:
  using Reply = std::expected<api::RawResponse, api::ApiError>;

  ScriptedCore();

  void on(const std::string& route, std::deque<Reply> replies) {
    routes_[route] = std::move(replies);
  }
  void ok(const std::string& route, std::string body) {
    on(route, {api::RawResponse{200, std::move(body)}});
  }

  const std::vector<Sent>& sent() const { return sent_; }
  std::vector<Sent> sent_to(const std::string& route) const;

 private:
  std::map<std::string, std::deque<Reply>> routes_;
  std::vector<Sent> sent_;
  api::ScopedTransport scope_;
};

// What the client reports when nothing listens on the core's port.
api::ApiError unreachable();

}  // namespace home_test
