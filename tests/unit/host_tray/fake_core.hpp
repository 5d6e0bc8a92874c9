#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/transport.hpp"

namespace host_tray_test {

// Stands under the local-API client for its lifetime and answers by path (the query left off):
// a body for a 200 reply, none for a core that cannot be reached. Safe for the poller's thread.
class FakeCore {
 public:
  FakeCore();
  void answer(const std::string& path, std::optional<std::string> body);
  // "GET /v1/status?..." lines, in order.
  std::vector<std::string> requests() const;
  std::size_t count(const std::string& path) const;
  // While held, requests are recorded and then wait for the release before they are answered.
  void hold(bool held);

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  std::map<std::string, std::optional<std::string>> bodies_;
  std::vector<std::string> requests_;
  api::ScopedTransport scope_;
};

std::string status_json(bool registered, const std::string& tunnel);

}  // namespace host_tray_test
