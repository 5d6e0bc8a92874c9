/*
 * Gives the host tests their scripts, log readers, process checks and scripted clock. Scripts and
 * logs live under one data folder, and the state of processes is read from /proc, which ties these
 * helpers to Linux. Other processes act in their own time, so tests wrap such checks in
 * wait_until, while ScriptedClock replaces sleeping with adding up the delays.
 */
#include "host_fixture.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "support/data_home.hpp"

namespace host_test {
namespace fs = std::filesystem;

namespace {
// The finished lines only: another process may be writing the file, and a reader can see a line
// before all of it has landed.
std::vector<std::string> read_lines(const fs::path& path) {
  std::ifstream in(path);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  std::vector<std::string> lines;
  // Text after the last newline is dropped: "a\nb" gives only "a".
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// A process that no longer exists gives empty text, which the callers treat as not found.
std::string proc_text(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The state letter and parent pid of /proc/<pid>/stat; the command name may hold spaces.
bool read_stat(pid_t pid, char& state, pid_t& parent) {
  const std::string stat = proc_text(pid, "stat");
  // The name stands in parentheses and may contain one itself, so the last ')' is the one that
  // ends it: "12 (a) b) S 1" gives state S and parent 1.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(stat.substr(close + 1));
  return static_cast<bool>(rest >> state >> parent);
}

bool signal_in_mask(pid_t pid, std::string_view field, int signal) {
  std::istringstream status(proc_text(pid, "status"));
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with(field)) continue;
    const auto mask = std::stoull(line.substr(field.size()), nullptr, 16);
    // The mask is hexadecimal and signal n is bit n - 1: SIGTERM, 15, is bit 14, or 0x4000.
    return (mask >> (signal - 1)) & 1U;
  }
  return false;
}
}  // namespace

const fs::path& data_dir() { return test_support::use_test_data_home(); }

fs::path write_script(const fs::path& path, std::string_view body) {
  // The stream is a temporary, so the file is written and closed at the end of this statement.
  // Linux refuses to execute a file that is still open for writing.
  std::ofstream(path) << "#!/bin/sh\n" << body << '\n';
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

fs::path dev_core() { return fs::path(HALVANE_BIN_DIR) / "halvane-core"; }

// The flags are not quoted, so the shell splits them into words, and they come before the host's
// own arguments. exec keeps the pid, so a signal to the launched process reaches the core itself.
fs::path dev_core_with(std::string_view name, std::string_view flags) {
  const fs::path dir = data_dir() / "cores";
  fs::create_directories(dir);
  return write_script(dir / name,
                      "exec '" + dev_core().string() + "' " + std::string(flags) + " \"$@\"");
}

fs::path ui_stand_in() { return fs::path(HALVANE_BIN_DIR) / "test-tools" / "ui_stand_in"; }

halvane::host::CoreSeams core_at(fs::path core, halvane::host::CoreClock* clock) {
  return {.locate_core = [core = std::move(core)] { return core; }, .clock = clock};
}

halvane::host::UiSeams ui_at(fs::path ui) {
  return {.ui_exe = [ui = std::move(ui)] { return ui; },
          .wake_tray_poller = {},
          .post_activate_app = {}};
}

std::vector<std::string> log_lines() { return read_lines(data_dir() / "logs" / "desktop.log"); }

// Counts lines, not occurrences: a line that holds the text twice counts once.
std::size_t log_count(std::string_view text) {
  const auto lines = log_lines();
  return static_cast<std::size_t>(std::ranges::count_if(
      lines, [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

std::vector<nlohmann::json> core_launches() {
  std::vector<nlohmann::json> launches;
  for (const auto& line : read_lines(data_dir() / "devcore-launches.jsonl")) {
    // parse throws on invalid JSON; a record still being written does not get here, because
    // read_lines leaves out unfinished lines.
    launches.push_back(nlohmann::json::parse(line));
  }
  return launches;
}

std::vector<std::string> ui_stand_in_notes() { return read_lines(data_dir() / "ui-stand-in.log"); }

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto give_up = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the time, so it is asked at least once even with a timeout of
  // zero.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::vector<ChildProcess> child_processes() {
  std::vector<ChildProcess> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (!std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; })) continue;
    const pid_t pid = std::stoi(name);
    char state = 0;
    pid_t parent = 0;
    // A process may end between the listing and this read; read_stat then fails and the entry is
    // skipped. Zombies are included until they have been waited for.
    if (read_stat(pid, state, parent) && parent == ::getpid()) children.push_back({pid, state});
  }
  return children;
}

std::vector<pid_t> zombie_children() {
  std::vector<pid_t> zombies;
  for (const auto& child : child_processes()) {
    if (child.state == 'Z') zombies.push_back(child.pid);
  }
  return zombies;
}

// A zombie counts as gone: it runs no more code, and its entry may linger until its parent
// collects it.
bool process_gone(pid_t pid) {
  char state = 0;
  pid_t parent = 0;
  return !read_stat(pid, state, parent) || state == 'Z';
}

void kill_all(const std::vector<pid_t>& pids) {
  for (const pid_t pid : pids) {
    if (!process_gone(pid)) ::kill(pid, SIGKILL);
  }
}

std::vector<pid_t> pids_in(const fs::path& file) {
  std::vector<pid_t> pids;
  for (const auto& line : read_lines(file)) pids.push_back(static_cast<pid_t>(std::stol(line)));
  return pids;
}

bool wait_for_zombie(pid_t pid) {
  // The first thread shows Z as soon as it has ended; the process can be waited for only once
  // its other threads are gone too.
  return wait_until([pid] {
    char state = 0;
    pid_t parent = 0;
    std::error_code error;
    // With an error code the constructor does not throw if the process has vanished; the check of
    // error below then gives false.
    const fs::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", error);
    return read_stat(pid, state, parent) && state == 'Z' && !error &&
           std::distance(tasks, fs::directory_iterator()) == 1;
  });
}

bool wait_until_ignored(pid_t pid, int signal) {
  // SigIgn lists the signals a process ignores, SigCgt those it has a handler for.
  return wait_until([&] { return signal_in_mask(pid, "SigIgn:", signal); });
}

bool wait_until_caught(pid_t pid, int signal) {
  return wait_until([&] { return signal_in_mask(pid, "SigCgt:", signal); });
}

std::chrono::steady_clock::time_point ScriptedClock::now() {
  std::lock_guard lock(mutex_);
  return std::chrono::steady_clock::time_point(elapsed_);
}

void ScriptedClock::sleep_for(std::chrono::milliseconds delay, std::stop_token) {
  // The hook runs before the time advances and without the lock, because it may call now or
  // sleeps, which take the same mutex. With 3000 ms elapsed and a delay of 100 ms it sees 3000,
  // and afterwards the clock stands at 3100.
  if (on_sleep) on_sleep(elapsed(), delay);
  std::lock_guard lock(mutex_);
  sleeps_.push_back(delay);
  elapsed_ += delay;
}

std::chrono::milliseconds ScriptedClock::elapsed() {
  std::lock_guard lock(mutex_);
  return elapsed_;
}

std::vector<std::chrono::milliseconds> ScriptedClock::sleeps() {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

}  // namespace host_test
