#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace api_test {

// A stand-in for the core on 127.0.0.1:7616 that reads each request whole, records it, and
// lets the test decide what goes back on the connection before it is closed.
class ScriptedPeer {
 public:
  using Answer = std::function<void(int fd, const std::string& request)>;

  explicit ScriptedPeer(Answer answer);
  ~ScriptedPeer();

  std::vector<std::string> requests() const;

  // Common answers.
  static Answer reply(std::string bytes);
  static Answer reply_then_stall(std::string bytes, std::chrono::milliseconds stall);

 private:
  void serve();

  int listener_ = -1;
  Answer answer_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

void write_all(int fd, std::string_view bytes);

}  // namespace api_test
