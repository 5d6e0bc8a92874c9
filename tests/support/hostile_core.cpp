/*
 * Starts the misbehaving core as a child process and gives tests two ways to watch it: the request
 * log it leaves in its data folder, and the kernel's memory figures under /proc. Waiting is done
 * by polling every 20 ms against a steady deadline.
 */
#include "hostile_core.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "dev_core.hpp"

namespace test_support {

std::filesystem::path HostileCore::program() {
  return std::filesystem::path(HALVANE_BIN_DIR) / "test-tools" / "hostile_core";
}

HostileCore::HostileCore(std::filesystem::path data_dir, std::string mode) {
  sys::SpawnOptions options;
  options.program = program();
  options.args = {"--data-dir", data_dir.string()};
  options.env = {{"HOSTILE_CORE_MODE", std::move(mode)}};
  options.own_process_group = true;
  auto child = sys::spawn(options);
  // A failed spawn leaves child_ empty, so ready() stays false and the destructor has nothing to
  // stop.
  if (!child) return;
  child_.emplace(std::move(*child));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    auto status = child_->try_wait();
    // An error from try_wait and an early exit both end the wait with ready_ still false.
    if (!status || *status) return;
    if (core_port_answers() && std::filesystem::exists(data_dir / "local_api_token")) {
      ready_ = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

HostileCore::~HostileCore() {
  if (!child_) return;
  (void)child_->kill(SIGKILL);
  (void)child_->wait();
}

std::vector<std::string> hostile_requests(const std::filesystem::path& data_dir) {
  // A log that does not exist yet reads as no lines, so polling may begin before the first
  // request.
  std::ifstream in(data_dir / "hostile-requests.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool wait_for_hostile_request(const std::filesystem::path& data_dir, std::string_view line,
                              std::size_t count, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto lines = hostile_requests(data_dir);
    // The count covers the whole log, so earlier identical requests must be included in `count`.
    if (static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line)) >= count) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::size_t peak_resident_bytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    // stoull skips the blanks after the label and stops at the unit: "VmHWM: 2048 kB" gives 2048 *
    // 1024 = 2097152 bytes.
    if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

bool restart_own_peak_resident_bytes() {
  std::ofstream clear_refs("/proc/self/clear_refs");
  clear_refs << "5";
  // The write is buffered, so a refusal by the kernel shows in good() only after the flush.
  clear_refs.flush();
  return clear_refs.good();
}

}  // namespace test_support
