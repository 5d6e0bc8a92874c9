#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace sys {

// Where a standard stream of the child goes.
enum class Stdio { null, inherit, pipe };

struct SpawnOptions {
  std::filesystem::path program;  // run as given, never looked up on PATH
  std::vector<std::string> args;  // after the program name
  // Changes to this process's environment: a value sets the variable, nothing removes it.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  Stdio in = Stdio::null;
  Stdio out = Stdio::inherit;
  Stdio err = Stdio::inherit;
  // The child leads a group of its own, which it takes with it: once it has ended, whatever is
  // left of the group is killed as the child is waited for.
  bool own_process_group = false;
};

// How a child ended: the exit status, or the signal that ended it.
struct ExitStatus {
  int code = 0;
  int signal = 0;

  bool success() const { return signal == 0 && code == 0; }
};

struct Captured {
  ExitStatus status;
  std::string out;
  std::string err;
};

// A started child process. It is waited for only by its own pid, never with waitpid(-1), so it
// cannot steal the exit of a child that belongs to other code. Not thread-safe: one owner at a
// time. Dropping it closes the pipes but does not wait; use reap_in_background for that.
class Child {
 public:
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  pid_t pid() const { return pid_; }
  int stdin_fd() const { return in_fd_; }
  int stdout_fd() const { return out_fd_; }
  int stderr_fd() const { return err_fd_; }
  void close_pipes();

  // Nothing while the child runs; its status once it has ended. Both end the rest of the
  // child's own group, when it has one, once the child has ended.
  std::expected<std::optional<ExitStatus>, std::error_code> try_wait();
  std::expected<ExitStatus, std::error_code> wait();
  // Sends a signal to the child (to its whole group when it has its own). A child that has
  // already been waited for is not signalled, so a reused pid is never hit.
  std::expected<void, std::error_code> kill(int signal);
  // Reads standard output and error to their ends, then waits. Closes standard input first.
  std::expected<Captured, std::error_code> communicate();

 private:
  friend std::expected<Child, std::error_code> spawn(const SpawnOptions& options);
  Child(pid_t pid, bool own_group, int in_fd, int out_fd, int err_fd);
  std::expected<std::optional<ExitStatus>, std::error_code> reap(bool block);

  pid_t pid_ = -1;
  bool own_group_ = false;
  std::optional<ExitStatus> status_;
  int in_fd_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
};

std::expected<Child, std::error_code> spawn(const SpawnOptions& options);

// Waits for the child on a short-lived thread of its own and closes its pipes, so that no
// finished child is left behind while the caller goes on.
void reap_in_background(Child child);

}  // namespace sys
