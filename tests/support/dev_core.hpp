#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sys/child.hpp"

namespace test_support {

// A running development core (bin/halvane-core) on a data folder, serving 127.0.0.1:7616.
// Enter a private network first. Stopped with SIGTERM when it goes out of scope.
class DevCore {
 public:
  explicit DevCore(std::filesystem::path data_dir, std::vector<std::string> extra_args = {});
  ~DevCore();
  DevCore(const DevCore&) = delete;
  DevCore& operator=(const DevCore&) = delete;

  // False when it exited or did not answer within 10 s of its start.
  bool ready() const { return ready_; }
  std::string token() const;
  // SIGTERM, then its exit status.
  sys::ExitStatus stop();

  static std::filesystem::path program();

 private:
  std::filesystem::path data_dir_;
  std::optional<sys::Child> child_;
  bool ready_ = false;
};

// Whether something accepts connections on 127.0.0.1:7616.
bool core_port_answers();

// Runs halvane-core with these arguments to its end (for start-up failures).
sys::ExitStatus run_dev_core(const std::vector<std::string>& args);

}  // namespace test_support
