#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sys/child.hpp"

namespace test_support {

// A core that misbehaves in one way (bin/test-tools/hostile_core, whose header lists the modes),
// serving 127.0.0.1:7616 for a data folder. Enter a private network first. Stopped with its
// children when it goes out of scope.
class HostileCore {
 public:
  HostileCore(std::filesystem::path data_dir, std::string mode);
  ~HostileCore();
  HostileCore(const HostileCore&) = delete;
  HostileCore& operator=(const HostileCore&) = delete;

  // False when it exited or did not answer within 10 s of its start.
  bool ready() const { return ready_; }

  static std::filesystem::path program();

 private:
  std::optional<sys::Child> child_;
  bool ready_ = false;
};

// The requests a hostile core on `data_dir` has finished with, as "<METHOD> <path>".
std::vector<std::string> hostile_requests(const std::filesystem::path& data_dir);

// Waits until the hostile core has finished with `line` `count` times.
bool wait_for_hostile_request(const std::filesystem::path& data_dir, std::string_view line,
                              std::size_t count = 1,
                              std::chrono::milliseconds timeout = std::chrono::seconds(60));

// The peak resident memory of a process in bytes (VmHWM), 0 when it cannot be read.
std::size_t peak_resident_bytes(pid_t pid);

// Starts this process's peak afresh from what it holds now, so that a test measures its own
// peak and not one an earlier test of the process reached. False when the kernel cannot.
bool restart_own_peak_resident_bytes();

// Under the address sanitizer resident size is mostly shadow memory and the quarantine of freed
// blocks, so memory bounds are checked only in the plain build.
#ifdef HALVANE_SANITIZED
inline constexpr bool kMemoryIsMeasurable = false;
#else
inline constexpr bool kMemoryIsMeasurable = true;
#endif

// The peak resident size that a process meeting a hostile peer stays under.
inline constexpr std::size_t kMemoryBound = 150u * 1024 * 1024;

}  // namespace test_support
