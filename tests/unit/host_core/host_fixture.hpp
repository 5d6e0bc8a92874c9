#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "macos/host/core_clock.hpp"
#include "macos/host/core_control.hpp"
#include "macos/host/ui_process.hpp"

// Shared by the host tests: the data home, scripted cores, the log and the process table.
namespace host_test {

// The process-wide test data home (each test runs in a process of its own).
const std::filesystem::path& data_dir();

// Writes an executable /bin/sh script.
std::filesystem::path write_script(const std::filesystem::path& path, std::string_view body);
// A core that runs the development core with extra flags before the host's command line.
std::filesystem::path dev_core_with(std::string_view name, std::string_view flags);
std::filesystem::path dev_core();
std::filesystem::path ui_stand_in();

// A host whose core is `core` (timed by `clock`, the real one when null), and one whose "--ui"
// process is `ui`.
halvane::host::CoreSeams core_at(std::filesystem::path core,
                                 halvane::host::CoreClock* clock = nullptr);
halvane::host::UiSeams ui_at(std::filesystem::path ui);

std::vector<std::string> log_lines();
std::size_t log_count(std::string_view text);
// Each launch the development core recorded: pid, argv, env.
std::vector<nlohmann::json> core_launches();
std::vector<std::string> ui_stand_in_notes();

bool wait_until(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Processes whose parent is this test process, with their state letter from /proc.
struct ChildProcess {
  pid_t pid;
  char state;
};
std::vector<ChildProcess> child_processes();
std::vector<pid_t> zombie_children();
// Ended: no such process, or a zombie that only waits for whoever adopted it.
bool process_gone(pid_t pid);
// SIGKILL to each that still runs, so that a test that failed leaves nothing running.
void kill_all(const std::vector<pid_t>& pids);
// The numbers of a file with one pid a line.
std::vector<pid_t> pids_in(const std::filesystem::path& file);
// Until the process has ended and waits for its parent to wait for it.
bool wait_for_zombie(pid_t pid);
// Until the process ignores (or catches) the signal, so a test never races its start-up.
bool wait_until_ignored(pid_t pid, int signal);
bool wait_until_caught(pid_t pid, int signal);

// A clock whose sleeps return at once and move time on; a test hook sees each sleep first,
// on the sleeping thread, with the time at which it starts.
class ScriptedClock final : public halvane::host::CoreClock {
 public:
  using Hook = std::function<void(std::chrono::milliseconds at, std::chrono::milliseconds delay)>;

  std::chrono::steady_clock::time_point now() override;
  void sleep_for(std::chrono::milliseconds delay, std::stop_token stop) override;

  std::chrono::milliseconds elapsed();
  std::vector<std::chrono::milliseconds> sleeps();
  Hook on_sleep;

 private:
  std::mutex mutex_;
  std::chrono::milliseconds elapsed_{0};
  std::vector<std::chrono::milliseconds> sleeps_;
};

}  // namespace host_test
