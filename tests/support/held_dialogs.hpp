#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace test_support {

// Dialogs that stay open until the test closes them; all are closed when this ends, which waits
// for them.
class HeldDialogs {
 public:
  ~HeldDialogs();
  // A dialog tool (title, text) that records the text and returns once the test closes it.
  std::function<void(std::string, std::string)> show();
  // Until `count` dialogs have been shown, at most `timeout`.
  bool wait_shown(std::size_t count, std::chrono::seconds timeout = std::chrono::seconds(10));
  // Closes the oldest open dialog and waits until its tool has returned.
  void close_one();
  std::vector<std::string> texts();
  int open();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> texts_;
  int open_ = 0;
  int closing_ = 0;
  bool closing_all_ = false;
};

}  // namespace test_support
